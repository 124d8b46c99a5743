#pragma once

namespace orv::app {

// Stores a property value and emits its notify signal only when it changed.
template <typename Owner, typename T, typename Signal>
void storeProperty(Owner* self, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(self->*signal)();
}

} // namespace orv::app
