#pragma once

#include <cctype>
#include <string>

namespace orv::test {

// Names a parameterised case after its `name` field; anything but letters and
// digits becomes '_', since test names allow nothing else.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    }
};

} // namespace orv::test
