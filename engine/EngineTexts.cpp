#include "EngineTexts.h"

#include "PaintEngine.h"

namespace __R__ {

const QString __string__[STRING_COUNT] = {
#define ORV_TEXT(id, text) QStringLiteral(text),
#include "EngineTextsTable.h"
#undef ORV_TEXT
};

namespace {
const __color__dark__ g_dark;
const __color__white__ g_white;
} // namespace

const __color__dark__& __color__()
{
    if (PaintEngine::getInstance()->theme == 0)
        return g_dark;
    return g_white;
}

} // namespace __R__

const __R__::__color__dark__& themeColors() { return __R__::__color__(); }
