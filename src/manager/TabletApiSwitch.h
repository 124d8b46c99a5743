#pragma once

namespace orv::app {

// Which pen-tablet interface feeds Qt's tablet events, as Qt's Windows
// platform integration offers it (Windows Ink or WinTab). Other platforms
// have no such switch.
class TabletApiSwitch {
public:
    virtual ~TabletApiSwitch() = default;
    virtual bool isWinTabEnabled() const = 0;
    virtual void setWinTabEnabled(bool enabled) = 0;
};

// The platform's switch, or null where the platform integration offers none.
// The object lives as long as the application.
TabletApiSwitch* platformTabletApiSwitch();

} // namespace orv::app
