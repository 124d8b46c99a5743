// Packages written by the engine's own export: the thumbnail is the first
// draft's cover, scaled to the requested size.

#include "cover_reader.h"
#include "drafts_test_support.h"
#include "orv_dib.h"
#include "orv_stream.h"
#include "orv_thumbnail_provider.h"
#include "test_env.h"

#include "DraftPackage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace orv::com;
using orv::test::DraftsTest;

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Smooth colour ramps, so a scaled copy can be compared pixel by pixel.
QImage rampCover(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(255 * x / width, 255 * y / height, 128, 255));
    return image;
}

QImage scaledToFit(const QImage& image, int side)
{
    if (image.width() <= side && image.height() <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The largest difference of any channel between two pictures of one size.
int maxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

struct ExportedThumb {
    HRESULT hr = E_FAIL;
    QImage image;
};

ExportedThumb thumbnailOfFile(const QString& path, UINT cx)
{
    ExportedThumb t;
    IClassFactory* factory = nullptr;
    if (FAILED(DllGetClassObject(orv::thumbnail::CLSID_OrvThumbnailProvider, IID_IClassFactory,
                                 reinterpret_cast<void**>(&factory))))
        return t;
    IThumbnailProvider* provider = nullptr;
    factory->CreateInstance(nullptr, IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
    factory->Release();
    IInitializeWithStream* init = nullptr;
    provider->QueryInterface(IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
    IStream* stream = CreateFileStream(path.toStdString(), &t.hr);
    if (stream) {
        t.hr = init->Initialize(stream, 0);
        stream->Release();
    }
    init->Release();
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    if (SUCCEEDED(t.hr))
        t.hr = provider->GetThumbnail(cx, &bitmap, &alpha);
    provider->Release();
    DibView view;
    if (SUCCEEDED(t.hr) && GetDibView(bitmap, &view))
        t.image = QImage(view.bits, view.width, std::abs(view.height), static_cast<qsizetype>(view.stride),
                         QImage::Format_ARGB32_Premultiplied)
                      .convertToFormat(QImage::Format_ARGB32);
    DeleteObject(bitmap);
    return t;
}

class ExportedPackageThumbnail : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        DraftManager::services() = DraftManager::defaultServices();
        manager->getRootFolder();
        runJobs(0);
        ASSERT_TRUE(m_out.isValid());
    }

    DraftEntity* makeDraft(const QString& title, const QList<std::pair<QString, QByteArray>>& files)
    {
        NewDraftParams p = orv::test::blankParams(title);
        auto* draft = dynamic_cast<DraftEntity*>(manager->createDraft(&p, nullptr));
        EXPECT_NE(draft, nullptr);
        if (!draft)
            return nullptr;
        for (const auto& [name, bytes] : files) {
            const QString path = draft->getPath() + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return draft;
    }

    QString exportPackage(const QList<OrvDraft*>& drafts)
    {
        const QString path = m_out.filePath(QStringLiteral("drafts.orv"));
        EXPECT_TRUE(manager->exportDraft(drafts, path, false));
        return path;
    }

    QTemporaryDir m_out{orv::test::workDir() + QStringLiteral("/thumb-out-XXXXXX")};
};

TEST_F(ExportedPackageThumbnail, GivesTheRequestedSizeMatchingAScaledCover)
{
    // Covers above and below the export's 1024-pixel bound, landscape and portrait.
    const struct {
        int w, h;
        UINT cx;
        QSize expected;
    } cases[] = {{2000, 1000, 256, {256, 128}}, {600, 900, 300, {200, 300}}, {120, 80, 256, {120, 80}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.cx);
        const QImage cover = rampCover(c.w, c.h);
        DraftEntity* draft = makeDraft(QStringLiteral("d%1").arg(n++),
                                       {{QStringLiteral("paint.dat"), QByteArray(4000, 'p')},
                                        {QStringLiteral("layers/L1"), QByteArray(3000, 'l')},
                                        {QStringLiteral("cover"), pngOf(cover)}});
        ASSERT_NE(draft, nullptr);
        const ExportedThumb t = thumbnailOfFile(exportPackage({draft}), c.cx);
        ASSERT_EQ(t.hr, S_OK);
        ASSERT_EQ(t.image.size(), c.expected);
        const QImage expected = scaledToFit(scaledToFit(cover, 1024), static_cast<int>(c.cx));
        ASSERT_EQ(expected.size(), c.expected);
        // Two smooth scalings of a smooth ramp differ by rounding only.
        EXPECT_LE(maxDifference(t.image, expected), 6);
    }
}

TEST_F(ExportedPackageThumbnail, OnlyTheFirstDraftsCoverCounts)
{
    QImage red(300, 200, QImage::Format_ARGB32);
    red.fill(QColor(220, 20, 20));
    QImage green(300, 200, QImage::Format_ARGB32);
    green.fill(QColor(20, 220, 20));
    DraftEntity* first = makeDraft(QStringLiteral("first"), {{QStringLiteral("paint.dat"), QByteArray(10, 'a')},
                                                              {QStringLiteral("cover"), pngOf(red)}});
    DraftEntity* second = makeDraft(QStringLiteral("second"), {{QStringLiteral("paint.dat"), QByteArray(10, 'b')},
                                                               {QStringLiteral("cover"), pngOf(green)}});
    const ExportedThumb t = thumbnailOfFile(exportPackage({first, second}), 150);
    ASSERT_EQ(t.hr, S_OK);
    EXPECT_EQ(t.image.size(), QSize(150, 100));
    EXPECT_EQ(t.image.pixel(75, 50), qRgb(220, 20, 20));
}

TEST_F(ExportedPackageThumbnail, AFirstDraftWithoutACoverGivesNoThumbnail)
{
    QImage green(30, 20, QImage::Format_ARGB32);
    green.fill(QColor(20, 220, 20));
    DraftEntity* bare = makeDraft(QStringLiteral("bare"), {{QStringLiteral("paint.dat"), QByteArray(5000, 'a')}});
    DraftEntity* covered = makeDraft(QStringLiteral("covered"), {{QStringLiteral("paint.dat"), QByteArray(10, 'b')},
                                                                 {QStringLiteral("cover"), pngOf(green)}});
    const ExportedThumb t = thumbnailOfFile(exportPackage({bare, covered}), 64);
    EXPECT_EQ(t.hr, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
    EXPECT_TRUE(t.image.isNull());
}

} // namespace
