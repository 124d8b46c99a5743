#include "EngineTexts.h"

#include "PaintEngine.h"

#include <gtest/gtest.h>

using namespace __R__;

TEST(EngineTexts, EntriesReadAsWritten)
{
    struct Case {
        StringId id;
        const char* text;
    } cases[] = {
        {UNDO_STROKE, "撤销画线"},
        {UNDO_GRADIENT_FILL, "撤销渐变填充"},
        {REDO_GRADIENT_FILL, "恢复渐变填充"},
        {REDO_CLEAR_MASK, "恢复清除蒙版"},
        {UNDO_FILL_DURATION, "撤销填充时长"},
        {NOTHING_TO_UNDO, "无法继续撤销了"},
        {REDO, "重做"},
        {FILL_TOO_LARGE, "填充范围过大, 填充失败!"},
        {COLOR_SPACE_DISPLAY_P3, "Display P3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(__string__[c.id], QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(__string__[STRING_COUNT - 1], QStringLiteral("Display P3"));
}

TEST(EngineTexts, PlaceholdersFillInOrder)
{
    EXPECT_EQ(__string__[BRUSHES_IMPORTED_SOME_FAILED].arg(3).arg(1), QStringLiteral("成功导入3个画笔，失败1个画笔"));
}

TEST(EngineTexts, ThemeChoosesTheColourSet)
{
    PaintEngine* engine = PaintEngine::getInstance();
    struct Case {
        int theme;
        uint32_t c0;
        uint32_t c1;
    } cases[] = {{0, 0xFF303030u, 0xFF383838u}, {1, 0xFFD4D4D6u, 0xFFCCCCCCu}, {-7, 0xFFD4D4D6u, 0xFFCCCCCCu}};
    for (const Case& c : cases) {
        engine->theme = c.theme;
        EXPECT_EQ(__color__().color0(), c.c0) << c.theme;
        EXPECT_EQ(__color__().color1(), c.c1) << c.theme;
    }
    engine->theme = 0;
    EXPECT_EQ(__color__().color4(), 0xFF474747u);
}
