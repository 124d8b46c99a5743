#pragma once

#include <QString>

#include <cstdint>

// The engine's user-facing texts and theme colours. Readers take a fixed
// entry; "%1" and "%2" are filled with QString::arg.
namespace __R__ {

enum StringId : int {
#define ORV_TEXT(id, text) id,
#include "EngineTextsTable.h"
#undef ORV_TEXT
    STRING_COUNT
};

extern const QString __string__[STRING_COUNT];

// The colour sets of the engine's two interface themes: five opaque ARGB
// colours in slot order. The canvas view takes slot 0 as the canvas area's
// default background and slot 1 as the default grid colour; nothing in the
// engine reads slots 2 to 4.
struct __color__dark__ {
    virtual ~__color__dark__() = default;
    virtual uint32_t color0() const { return 0xFF303030u; }
    virtual uint32_t color1() const { return 0xFF383838u; }
    virtual uint32_t color2() const { return 0xFFC3C3C3u; }
    virtual uint32_t color3() const { return 0xFF636363u; }
    virtual uint32_t color4() const { return 0xFF474747u; }
};

struct __color__white__ final : __color__dark__ {
    uint32_t color0() const override { return 0xFFD4D4D6u; }
    uint32_t color1() const override { return 0xFFCCCCCCu; }
    uint32_t color2() const override { return 0xFF666666u; }
    uint32_t color3() const override { return 0xFFCCCCCCu; }
    uint32_t color4() const override { return 0xFFFFFFFFu; }
};

// The set of the paint engine's theme: dark for 0, white for any other value.
const __color__dark__& __color__();

} // namespace __R__

// The colour set the canvas view's render pass reads for the current theme;
// creates the paint engine when it does not exist yet.
const __R__::__color__dark__& themeColors();
