#pragma once

#include "paint/StylusMouseFilter.h"

#include <QQuickItem>
#include <QString>

class QEventPoint;
class QMouseEvent;

namespace orv::app {

// The test area of the pen settings: while something presses on it, it
// shows the pressure (after the common pressure curve for a pen), whether
// it is pressed and which kind of device it is, and logs each mouse phase so
// that tablet problems can be read from the log. Draws nothing itself.
class PressureTestPad : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(int pressure READ pressure NOTIFY pressureChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(QString deviceType READ deviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(bool isStylus READ isStylus NOTIFY isStylusChanged)

public:
    explicit PressureTestPad(QQuickItem* parent = nullptr);

    int pressure() const { return m_pressure; }
    bool pressed() const { return m_pressed; }
    QString deviceType() const { return m_deviceType; }
    bool isStylus() const { return m_isStylus; }

    // "Stylus", "Eraser", "Touch", "Mouse" or "Unknown".
    static QString deviceName(const QEventPoint& point);
    // Raw pen pressure 0..1 through the common pressure curve, 0..1.
    static double curvedPressure(double raw);

signals:
    void pressureChanged();
    void pressedChanged();
    void deviceTypeChanged();
    void isStylusChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    void setPressure(int pressure);
    void setPressed(bool pressed);
    void setDeviceType(const QString& name);
    int mousePressure(const QMouseEvent* event) const;
    void logMouse(const char* phase, const QMouseEvent* event, int nextPressure) const;

    int m_pressure = 0;
    bool m_pressed = false;
    QString m_deviceType;
    bool m_isStylus = false;
    StylusMouseFilter m_filter;
};

} // namespace orv::app
