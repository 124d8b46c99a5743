// Short button names for the event tables of the input tests.
#pragma once

#include <QtCore/qnamespace.h>

namespace orv::test::buttons {

inline constexpr auto L = Qt::LeftButton;
inline constexpr auto R = Qt::RightButton;
inline constexpr auto M = Qt::MiddleButton;
inline constexpr auto No = Qt::NoButton;

} // namespace orv::test::buttons
