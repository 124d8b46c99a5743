#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class QPointerEvent;
class QPointingDevice;
class SettingsHelper;
struct OrvTouchPoint;

namespace orv::app {

class TabletApiSwitch;

// The user's choice of pen-tablet interface, applied once at start-up, and
// the pen's tilt and barrel rotation of the latest tablet event, which the
// canvas item attaches to the pointer events Qt makes from the same sample.
class TabletInputManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(TabletInputApi preferredApi READ preferredApi NOTIFY preferredApiChanged)
    Q_PROPERTY(TabletInputApi activeApi READ activeApi NOTIFY activeApiChanged)
    Q_PROPERTY(bool switchSupported READ switchSupported CONSTANT)
    Q_PROPERTY(bool restartRequired READ restartRequired NOTIFY restartRequiredChanged)
    Q_PROPERTY(QString lastErrorCode READ lastErrorCode NOTIFY lastErrorCodeChanged)

public:
    enum TabletInputApi { WindowsInk = 0, WinTab = 1 };
    Q_ENUM(TabletInputApi)

    // Created on first use, from any thread; never destroyed.
    static TabletInputManager* instance();

    // Finds the platform's switch; the default asks the platform layer.
    using SwitchLookup = std::function<TabletApiSwitch*()>;
    // The preference is kept in settings (null: the program's store).
    explicit TabletInputManager(SwitchLookup lookup = {}, SettingsHelper* settings = nullptr,
                                QObject* parent = nullptr);

    TabletInputApi preferredApi() const { return m_preferredApi; }
    TabletInputApi activeApi() const { return m_activeApi; }
    bool switchSupported() const { return m_switchSupported; }
    bool restartRequired() const { return m_restartRequired; }
    QString lastErrorCode() const { return m_lastErrorCode; }

    // Once, at start-up, before the QML engine exists.
    void initialize();

    // Records a new preference for the next start; 0 or 1 only.
    Q_INVOKABLE void requestPreferredApi(int api);
    Q_INVOKABLE void refreshActiveApi();

    // The pen's angles when the event comes from the latest tablet sample
    // (same device, same timestamp); zeros otherwise.
    void fillTabletAngles(const QPointerEvent* event, OrvTouchPoint& point) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tilt angle and direction in degrees from Qt's x and y tilt.
    static void tiltAngles(qreal xTilt, qreal yTilt, float* angle, float* direction);

signals:
    // A pen button let go, as the tablet reports it to a window: the mouse
    // release Qt makes of it may never come.
    void stylusButtonReleased(int deviceType, int button, QPointF globalPosition, qreal pressure);
    void preferredApiChanged();
    void activeApiChanged();
    void restartRequiredChanged();
    void lastErrorCodeChanged();

private:
    bool applyTabletApi(TabletInputApi api);
    TabletApiSwitch* lookupSwitch() const;
    SettingsHelper* settings() const;
    void setPreferredApi(TabletInputApi api);
    void setActiveApi(TabletInputApi api);
    void setLastErrorCode(const QString& code);
    void updateRestartRequired();

    SwitchLookup m_lookup;
    SettingsHelper* m_settings = nullptr;
    TabletInputApi m_preferredApi = WindowsInk;
    TabletInputApi m_activeApi = WindowsInk;
    bool m_switchSupported = false;
    bool m_restartRequired = false;
    QString m_lastErrorCode;
    bool m_filterInstalled = false;

    QPointer<const QPointingDevice> m_device;
    quint64 m_timestamp = 0;
    float m_tiltAngle = 0;
    float m_tiltDirection = 0;
    float m_rotation = 0;
};

} // namespace orv::app
