// Photoshop brush files through the ABR reader.
#include "AbrLoad.h"
#include "abr_test_writer.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace orv::test::abr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    V6File f;
    f.tips.push_back({"tip-a", discAlpha(9, 9), 8, false});
    f.tips.push_back({"tip-b", starAlpha(8, 6), 8, true});
    QImage g(4, 4, QImage::Format_Grayscale8);
    g.fill(77);
    f.patterns.push_back({"pat-a", QStringLiteral("A"), 1, g, true, g, 1, false});
    f.descriptor = presetList({preset(QStringLiteral("A"), sampledTip("tip-a", 9, 25)),
                               preset(QStringLiteral("B"), sampledTip("tip-b", 8, 25))});
    V12Sampled s;
    s.name = QStringLiteral("S");
    s.tip.alpha = discAlpha(6, 6);
    orv::fuzz::writeSeeds({v6File(f).bytes, v12File(2, 1, {v12Sampled(2, s)})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    QBuffer buffer;
    buffer.setData(orv::fuzz::bytesOf(data, size));
    buffer.open(QIODevice::ReadOnly);
    QString error;
    AbrLoad::load(&buffer, folder.path(), &error);
    return 0;
}
