#pragma once

#include <QColor>
#include <QObject>

namespace orv::app {

// The CMYK sliders' conversions: through the engine's CMYK profile while
// the working colour space is CMYK, through Qt's plain formula otherwise.
// GUI thread.
class DrawColorCMYK : public QObject {
    Q_OBJECT

public:
    explicit DrawColorCMYK(QObject* parent = nullptr);

    // Components as fractions 0..1.
    Q_INVOKABLE float getC(QColor color);
    Q_INVOKABLE float getM(QColor color);
    Q_INVOKABLE float getY(QColor color);
    Q_INVOKABLE float getK(QColor color);
    Q_INVOKABLE QColor cmykColor(float c, float m, float y, float k);
};

} // namespace orv::app
