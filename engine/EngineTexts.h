#pragma once

#include <QString>

#include <cstdint>

// The engine's user-facing texts and theme colours. Readers take a fixed
// entry; "%1" and "%2" are filled with QString::arg.
namespace __R__ {

enum StringId : int {
#define ORV_TEXT(id, text) id,
#include "EngineTexts.def"
#undef ORV_TEXT
    STRING_COUNT
};

extern const QString __string__[STRING_COUNT];

// Five opaque ARGB colours of one theme, in slot order.
class __color__set__ {
public:
    virtual ~__color__set__() = default;
    virtual uint32_t color0() const = 0;
    virtual uint32_t color1() const = 0;
    virtual uint32_t color2() const = 0;
    virtual uint32_t color3() const = 0;
    virtual uint32_t color4() const = 0;
};

class __color__dark__ final : public __color__set__ {
public:
    uint32_t color0() const override { return 0xFF303030u; }
    uint32_t color1() const override { return 0xFF383838u; }
    uint32_t color2() const override { return 0xFFC3C3C3u; }
    uint32_t color3() const override { return 0xFF636363u; }
    uint32_t color4() const override { return 0xFF474747u; }
};

class __color__white__ final : public __color__set__ {
public:
    uint32_t color0() const override { return 0xFFD4D4D6u; }
    uint32_t color1() const override { return 0xFFCCCCCCu; }
    uint32_t color2() const override { return 0xFF666666u; }
    uint32_t color3() const override { return 0xFFCCCCCCu; }
    uint32_t color4() const override { return 0xFFFFFFFFu; }
};

// The set of the paint engine's theme: dark for 0, white for any other value.
const __color__set__& __color__();

} // namespace __R__
