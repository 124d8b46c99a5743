#include "ContainedPath.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    bool contained;
};

class ContainedPath : public testing::TestWithParam<PathCase> {};

TEST_P(ContainedPath, StaysInsideItsFolder)
{
    EXPECT_EQ(orv::action::isContainedRelativePath(QString::fromUtf8(GetParam().path)),
              GetParam().contained)
        << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    ActionPaths, ContainedPath,
    testing::Values(PathCase{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", true},
                    PathCase{"photos/pic.png", true},
                    PathCase{"图片.jpg", true},
                    PathCase{"..pic.png", true},
                    PathCase{"", false},
                    PathCase{"../pic.png", false},
                    PathCase{"photos/../../etc/passwd", false},
                    PathCase{"photos\\..\\..\\x", false},
                    PathCase{"/etc/passwd", false},
                    PathCase{"\\\\server\\share\\x", false},
                    PathCase{"C:/Users/x.png", false},
                    PathCase{"c:x.png", false},
                    PathCase{"photos//pic.png", false},
                    PathCase{"./pic.png", false}));

} // namespace
