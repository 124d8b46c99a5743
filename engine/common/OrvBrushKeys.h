#pragma once

// The string keys of a brush's parameters. One key names one brush field in
// the brush JSON form and in the typed get and set of the brush interface;
// which field each key maps to is the brush record's business.

#include <QStringView>

#include <cstddef>
#include <cstdint>

enum class BrushKeyType : uint8_t { Bool, Int, Float, String };

struct BrushKey {
    QStringView name;
    BrushKeyType type;
    bool inJson;   // read from the brush JSON form
    bool settable; // false: the typed setter refuses the key
};

// All keys, grouped by value type and access.
class BrushKeyTable {
public:
    const BrushKey* begin() const;
    const BrushKey* end() const;
    std::size_t size() const { return std::size_t(end() - begin()); }
};

inline BrushKeyTable brushKeys() { return {}; }
// The key spelled exactly `name` (case-sensitive), or null.
const BrushKey* findBrushKey(QStringView name);
