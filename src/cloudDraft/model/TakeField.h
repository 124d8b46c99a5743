#pragma once

#include <QString>

namespace orv::app {

// A stored text that is null differs from an empty one: the records keep
// the difference.
template <typename T>
bool sameField(const T& a, const T& b)
{
    return a == b;
}

inline bool sameField(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}

// Takes a record's value into a property and announces it, only when it
// differs; says whether it did.
template <typename Owner, typename T>
bool takeField(Owner* owner, T& field, const T& value, void (Owner::*changed)())
{
    if (sameField(field, value))
        return false;
    field = value;
    (owner->*changed)();
    return true;
}

} // namespace orv::app
