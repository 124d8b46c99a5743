// GLib's shared session bus connection ends the process (SIGTERM) when the
// bus goes away; a test's private bus goes away while the test still runs.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace orv::test {

bool keepProcessWhenTheSessionBusGoes()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    return true;
}

} // namespace orv::test
