#pragma once

#include <QObject>
#include <QString>

namespace orv::test {

// An item type for the list model's tests: a property named like a QML
// keyword between two ordinary ones, two properties sharing one notify
// signal, and a read-only one without a signal.
class OlmProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY weightChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY sizeChanged)
    Q_PROPERTY(int code READ code CONSTANT)

public:
    explicit OlmProbe(const QString& label = {}, QObject* parent = nullptr) : QObject(parent), m_label(label) {}

    QString label() const { return m_label; }
    void setLabel(const QString& v)
    {
        if (v != m_label) {
            m_label = v;
            emit labelChanged();
        }
    }
    int index() const { return m_index; }
    void setIndex(int v)
    {
        if (v != m_index) {
            m_index = v;
            emit indexChanged();
        }
    }
    int weight() const { return m_weight; }
    void setWeight(int v)
    {
        if (v != m_weight) {
            m_weight = v;
            emit weightChanged(v);
        }
    }
    int width() const { return m_width; }
    void setWidth(int v)
    {
        if (v != m_width) {
            m_width = v;
            emit sizeChanged();
        }
    }
    int height() const { return m_height; }
    void setHeight(int v)
    {
        if (v != m_height) {
            m_height = v;
            emit sizeChanged();
        }
    }
    int code() const { return 7; }

signals:
    void labelChanged();
    void indexChanged();
    void weightChanged(int weight);
    void sizeChanged();
    void poke();

private:
    QString m_label;
    int m_index = 0;
    int m_weight = 0;
    int m_width = 0;
    int m_height = 0;
};

// Derived items are items too.
class OlmProbeChild : public OlmProbe {
    Q_OBJECT
public:
    using OlmProbe::OlmProbe;
};

} // namespace orv::test
