#include "manager/TabletApiSwitch.h"

namespace orv::app {

// X11 and Wayland deliver one tablet interface; there is nothing to switch.
TabletApiSwitch* platformTabletApiSwitch() { return nullptr; }

} // namespace orv::app
