#pragma once

// Density-independent units: one dp is one pixel at 160 physical dots per
// inch of the primary screen. Also the length unit codes of the guides.

#include <QString>
#include <QStringView>

// dp to device pixels; the argument unchanged when there is no screen or its
// density is not in (0, 1600).
float dp2px(int dp);
// Device pixels to dp, with the same guard.
float px2dp(int px);

// 1 "cm", 2 "mm", any other code "px".
QString unitName(int code);
// Exactly "cm" 1, exactly "mm" 2, anything else 0.
int unitCode(QStringView name);

// Reports the physical dots per inch of the primary screen; false when there
// is no screen.
using ScreenDpiQuery = bool (*)(double* dpi);
// Replaces the query (tests pin the density with it); null restores the
// primary screen's. Set it before the conversions run on other threads.
void setScreenDpiQuery(ScreenDpiQuery query);
