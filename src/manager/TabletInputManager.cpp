#include "manager/TabletInputManager.h"

#include "helper/SettingsHelper.h"
#include "manager/TabletApiSwitch.h"

#include <api/OrvInputEvents.h>

#include <QCoreApplication>
#include <QDebug>
#include <QPointerEvent>
#include <QTabletEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace orv::app {
namespace {

const QString kPlatformUnavailable = QStringLiteral("platform_integration_unavailable");
const QString kWinTabUnavailable = QStringLiteral("wintab_unavailable");
const QString kSwitchFailed = QStringLiteral("switch_failed");

constexpr qreal kMaxTilt = 89.9;

} // namespace

TabletInputManager* TabletInputManager::instance()
{
    static TabletInputManager* const manager = new TabletInputManager();
    return manager;
}

TabletInputManager::TabletInputManager(SwitchLookup lookup, SettingsHelper* settings, QObject* parent)
    : QObject(parent), m_lookup(lookup ? std::move(lookup) : SwitchLookup(&platformTabletApiSwitch)),
      m_settings(settings)
{
}

SettingsHelper* TabletInputManager::settings() const { return m_settings ? m_settings : SettingsHelper::instance(); }

TabletApiSwitch* TabletInputManager::lookupSwitch() const { return m_lookup(); }

void TabletInputManager::initialize()
{
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    m_switchSupported = lookupSwitch() != nullptr;
    if (!m_switchSupported) {
        setLastErrorCode(kPlatformUnavailable);
        return;
    }
    const int saved = settings()->getTabletInputApi();
    const TabletInputApi preferred = saved == WinTab ? WinTab : WindowsInk;
    const bool success = applyTabletApi(preferred);
    qInfo() << "[TabletInputManager] startup"
            << "savedApi=" << saved << "preferredApi=" << int(m_preferredApi) << "activeApi=" << int(m_activeApi)
            << "success=" << success << "error=" << m_lastErrorCode;
    if (!success && (saved == WindowsInk || saved == WinTab))
        settings()->saveTabletInputApi(int(m_activeApi));
}

bool TabletInputManager::applyTabletApi(TabletInputApi api)
{
    TabletApiSwitch* platform = lookupSwitch();
    if (!platform) {
        m_switchSupported = false;
        setLastErrorCode(kPlatformUnavailable);
        return false;
    }
    setLastErrorCode(QString());
    const bool wantWinTab = api == WinTab;
    if (platform->isWinTabEnabled() != wantWinTab)
        platform->setWinTabEnabled(wantWinTab);
    if (platform->isWinTabEnabled() == wantWinTab) {
        setPreferredApi(api);
        setActiveApi(api);
        updateRestartRequired();
        return true;
    }
    if (wantWinTab) {
        platform->setWinTabEnabled(false);
        if (platform->isWinTabEnabled()) {
            setActiveApi(WinTab);
            setLastErrorCode(kSwitchFailed);
        } else {
            setPreferredApi(WindowsInk);
            setActiveApi(WindowsInk);
            setLastErrorCode(kWinTabUnavailable);
        }
    } else {
        setActiveApi(WinTab);
        setLastErrorCode(kSwitchFailed);
    }
    updateRestartRequired();
    return false;
}

void TabletInputManager::requestPreferredApi(int api)
{
    if (api != WindowsInk && api != WinTab)
        return;
    setLastErrorCode(QString());
    setPreferredApi(TabletInputApi(api));
    settings()->saveTabletInputApi(api);
    updateRestartRequired();
    qInfo() << "[TabletInputManager] preferenceChanged"
            << "preferredApi=" << int(m_preferredApi) << "activeApi=" << int(m_activeApi)
            << "restartRequired=" << m_restartRequired;
}

void TabletInputManager::refreshActiveApi()
{
    TabletApiSwitch* platform = lookupSwitch();
    if (!platform) {
        setLastErrorCode(kPlatformUnavailable);
        return;
    }
    setActiveApi(platform->isWinTabEnabled() ? WinTab : WindowsInk);
    updateRestartRequired();
}

void TabletInputManager::tiltAngles(qreal xTilt, qreal yTilt, float* angle, float* direction)
{
    const qreal tx = std::tan(qDegreesToRadians(std::clamp(xTilt, -kMaxTilt, kMaxTilt)));
    const qreal ty = std::tan(qDegreesToRadians(std::clamp(yTilt, -kMaxTilt, kMaxTilt)));
    const qreal tilt = qRadiansToDegrees(std::atan(std::hypot(tx, ty)));
    *angle = float(tilt);
    *direction = tilt > 0 ? float(qRadiansToDegrees(std::atan2(tx, -ty))) : 0.0f;
}

bool TabletInputManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: {
        const auto* tablet = static_cast<const QTabletEvent*>(event);
        m_device = tablet->pointingDevice();
        m_timestamp = tablet->timestamp();
        tiltAngles(tablet->xTilt(), tablet->yTilt(), &m_tiltAngle, &m_tiltDirection);
        m_rotation = float(tablet->rotation());
        if (event->type() == QEvent::TabletRelease && watched && watched->isWindowType()) {
            const QPointingDevice* device = tablet->pointingDevice();
            emit stylusButtonReleased(device ? int(device->type()) : 0, int(tablet->button()),
                                      tablet->globalPosition(), tablet->pressure());
        }
        break;
    }
    case QEvent::TabletLeaveProximity:
    case QEvent::ApplicationDeactivate:
        m_device = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TabletInputManager::fillTabletAngles(const QPointerEvent* event, OrvTouchPoint& point) const
{
    point.tilt = 0;
    point.azimuth = 0;
    point.rotation = 0;
    if (!event || !m_device || event->pointingDevice() != m_device.data() || event->timestamp() != m_timestamp)
        return;
    point.tilt = m_tiltAngle;
    point.azimuth = m_tiltDirection;
    point.rotation = m_rotation;
}

void TabletInputManager::setPreferredApi(TabletInputApi api)
{
    if (m_preferredApi == api)
        return;
    m_preferredApi = api;
    emit preferredApiChanged();
}

void TabletInputManager::setActiveApi(TabletInputApi api)
{
    if (m_activeApi == api)
        return;
    m_activeApi = api;
    emit activeApiChanged();
}

void TabletInputManager::setLastErrorCode(const QString& code)
{
    if (m_lastErrorCode == code)
        return;
    m_lastErrorCode = code;
    emit lastErrorCodeChanged();
}

void TabletInputManager::updateRestartRequired()
{
    const bool required = m_activeApi != m_preferredApi;
    if (m_restartRequired == required)
        return;
    m_restartRequired = required;
    emit restartRequiredChanged();
}

} // namespace orv::app
