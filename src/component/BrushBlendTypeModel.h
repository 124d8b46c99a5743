#pragma once

// One row of a blend-mode table: the label shown, the mode's number within
// its table and its key. Plain values; writes announce nothing.
#include <QObject>
#include <QString>

namespace orv::app {

class BrushBlendTypeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(QString type READ type WRITE setType)

public:
    explicit BrushBlendTypeModel(QObject* parent = nullptr) : QObject(parent) {}

    void set(const QString& name, int id, const QString& type)
    {
        m_name = name;
        m_id = id;
        m_type = type;
    }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

private:
    QString m_name;
    int m_id = 0;
    QString m_type;
};

} // namespace orv::app
