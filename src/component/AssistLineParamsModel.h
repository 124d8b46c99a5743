#pragma once

#include "paint/tools/AssistLineParams.h"

#include <QColor>
#include <QObject>

namespace orv::app {

// The perspective panel's guide settings. It owns one engine record; its
// properties read and write the fields of the guide type selected in it. The
// tool singleton hands the record to the view; updateParams reads the view's
// values back. GUI thread only.
class AssistLineParamsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int type READ getType WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool openAssist READ getOpenAssist WRITE setOpenAssist NOTIFY openAssistChanged)
    Q_PROPERTY(QColor color READ getColor WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(float alpha READ getAlpha WRITE setAlpha NOTIFY alphaChanged)
    Q_PROPERTY(float size READ getSize WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(int sizeUnit READ getSizeUnit WRITE setSizeUnit NOTIFY sizeUnitChanged)
    Q_PROPERTY(float thick READ getThick WRITE setThick NOTIFY thickChanged)

public:
    explicit AssistLineParamsModel(QObject* parent = nullptr);

    // The record as the view takes it; owned by the model.
    AssistLineParams* getParams() { return &m_params; }
    const AssistLineParams& params() const { return m_params; }

    int getType() const { return m_params.type; }
    void setType(int value);
    bool getOpenAssist() const { return m_params.openAssist; }
    void setOpenAssist(bool value);
    QColor getColor() const;
    void setColor(const QColor& value);
    float getAlpha() const;
    void setAlpha(float value);
    float getSize() const;
    void setSize(float value);
    int getSizeUnit() const;
    void setSizeUnit(int value);
    float getThick() const;
    void setThick(float value);

    // Takes the view's guide values when it shows the same guide type.
    Q_INVOKABLE void updateParams();

signals:
    void typeChanged();
    void openAssistChanged();
    void colorChanged();
    void alphaChanged();
    void sizeChanged();
    void sizeUnitChanged();
    void thickChanged();

private:
    // The current type's alpha and colour fields, both null when it has none.
    struct Style {
        float* alpha = nullptr;
        uint32_t* color = nullptr;
    };
    // The current type's grid fields, all null for the perspective types.
    struct Cell {
        int32_t* sizeUnit = nullptr;
        float* size = nullptr;
        float* thick = nullptr;
    };
    Style style();
    Style style() const { return const_cast<AssistLineParamsModel*>(this)->style(); }
    Cell cell();
    Cell cell() const { return const_cast<AssistLineParamsModel*>(this)->cell(); }

    AssistLineParams m_params;
};

} // namespace orv::app
