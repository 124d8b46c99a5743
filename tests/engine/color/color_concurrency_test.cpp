// The manager shared by the render thread, the host's GUI thread, display
// changes and the CMYK preparation thread at once; also run in a build with
// -DORV_SANITIZE=thread.
#include "color_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace colortest;

namespace {

class ColorConcurrencyTest : public ManagerFixture {};

bool nearWhite(uint c, uint alpha)
{
    return (c >> 24) >= 252 && ((c >> 16) & 0xff) >= 252 && ((c >> 8) & 0xff) >= 252 && (c & 0xff) == alpha;
}

} // namespace

TEST_F(ColorConcurrencyTest, RenderGuiDisplayAndPreparationThreadsShareOneLock)
{
    RgbProfileSpec adobe;
    adobe.primaries = kAdobePrimaries;
    for (Curve& c : adobe.curves)
        c = gammaCurve(2.2);
    const QString surfaces[3] = {writeFile(QStringLiteral("srgb.icc"), builtInIcc(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"))),
                                 writeFile(QStringLiteral("p3.icc"), builtInIcc(QStringLiteral("cms/rgb/Display P3"))),
                                 writeFile(QStringLiteral("adobe.icc"), rgbIcc(adobe))};
    // The display-change path starts the CMYK preparation thread, which
    // builds under the manager's lock while the others keep calling.
    manager->initCmykColorSpace(false);

    constexpr int kRounds = 150;
    std::atomic<int> failures{0};
    std::atomic<int> installs{0};
    const auto check = [&](bool ok) {
        if (!ok)
            failures.fetch_add(1);
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] { // the render thread
        quint64 last = 0;
        const QImage untagged(4, 4, QImage::Format_RGBA8888);
        for (int i = 0; i < kRounds; ++i) {
            const auto records = manager->applyColorSpaceForView(i % 3 ? QString() : QStringLiteral("Display P3"));
            check(records.size() <= 1);
            const quint64 revision = manager->getRevision();
            check(revision >= last);
            last = revision;
            check(nearWhite(manager->toSurfaceColorForCanvas(0xffffff80u), 0x80));
            manager->imageGlParams(untagged);
            manager->surfaceGlParams();
        }
    });
    threads.emplace_back([&] { // the host's GUI thread
        const QByteArray strip(64, '\xff');
        for (int i = 0; i < kRounds; ++i) {
            manager->setColorSpace(i % 2 ? QStringLiteral("sRGB_IEC61966-2-1") : QStringLiteral("Display P3(兼容)"));
            check(!manager->getIccNames(0).isEmpty());
            check(!manager->getColorSpaceDisplayName(QStringLiteral("x")).isEmpty());
            manager->isCurrentSrgb();
            manager->needColorTransform();
            manager->getColorSpaceShort(QString());
            manager->isSupportWideGamut();
            const QByteArray shown = manager->toSurfacePixels(strip);
            check(shown.size() == strip.size() && nearWhite(pack(uchar(shown[0]), uchar(shown[1]), uchar(shown[2]),
                                                                uchar(shown[3])),
                                                           0xff));
            manager->fromSurfaceColor(0x808080ffu);
            manager->fromDisplayP3Color(0x20406080u);
        }
    });
    threads.emplace_back([&] { // display changes
        for (int i = 0; i < kRounds / 3; ++i) {
            const OrvSurfaceProfileUpdateResult r = manager->updateSurfaceProfile(surfaces[i % 3], i % 3 == 1);
            check(r.status == 0 || r.status == 1);
            if (r.changed)
                installs.fetch_add(1);
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(manager->getRevision(), quint64(installs.load()));
    // The manager waits for the preparation thread when it goes.
    manager.reset();
}
