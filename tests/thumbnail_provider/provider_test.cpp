// The provider as the Shell and file managers use it: the class factory and
// reference counts, Initialize/GetThumbnail, the scaled top-down premultiplied
// bitmap, and the thumbnailer command.

#include "cover_bitmap.h"
#include "cover_reader.h"
#include "orv_dib.h"
#include "orv_stream.h"
#include "orv_thumbnail_provider.h"
#include "package_fixture.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>

#include <thread>
#include <vector>

namespace orv::thumbtest {
namespace {

using namespace orv::com;
using thumbnail::CLSID_OrvThumbnailProvider;

constexpr IID kOtherIid = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

Bytes packageWith(const Bytes& png, std::uint16_t method = 8)
{
    return buildZip({{kDraftId, entryContent(png, Bytes(64, 3)), method}}).bytes;
}

// A provider reached the way the Shell reaches it.
struct Provider {
    IInitializeWithStream* init = nullptr;
    IThumbnailProvider* thumbs = nullptr;

    Provider()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
                  S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IInitializeWithStream, reinterpret_cast<void**>(&init)),
                  S_OK);
        factory->Release();
        EXPECT_EQ(init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&thumbs)), S_OK);
    }
    ~Provider()
    {
        thumbs->Release();
        init->Release();
    }
};

struct Thumb {
    HRESULT hr = E_FAIL;
    WTS_ALPHATYPE alpha = WTSAT_RGB;
    QImage image; // copy of the bitmap, null when none came
    bool topDown = false;
};

Thumb thumbnailOf(const Bytes& package, UINT cx)
{
    Provider provider;
    IStream* stream = CreateMemoryStream(package);
    EXPECT_EQ(provider.init->Initialize(stream, 0), S_OK);
    stream->Release();
    Thumb t;
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(&t); // must be cleared on failure
    t.hr = provider.thumbs->GetThumbnail(cx, &bitmap, &t.alpha);
    if (FAILED(t.hr)) {
        EXPECT_EQ(bitmap, nullptr);
        return t;
    }
    DibView view;
    EXPECT_TRUE(GetDibView(bitmap, &view));
    t.topDown = view.height < 0;
    t.image = QImage(view.bits, view.width, std::abs(view.height), static_cast<qsizetype>(view.stride),
                     QImage::Format_ARGB32_Premultiplied)
                  .copy();
    DeleteObject(bitmap);
    return t;
}

TEST(ThumbnailServer, ClassObjectAndUnloading)
{
    void* out = &out;
    constexpr CLSID other = {0x69D77221, 0xE05A, 0x48F5, {0xBA, 0x41, 0x6E, 0x63, 0xDB, 0xB5, 0x91, 0x2E}};
    EXPECT_EQ(DllGetClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, kOtherIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "a factory nobody took is gone at once";

    IUnknown* unknown = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
              S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "the lock keeps the module";
    IClassFactory* again = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, IID_IClassFactory, reinterpret_cast<void**>(&again)),
              S_OK);
    EXPECT_EQ(again->LockServer(0), S_OK);
    again->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ThumbnailServer, CreateInstanceInterfacesAndSharedCount)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_OrvThumbnailProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(factory, IID_IThumbnailProvider, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, kOtherIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IThumbnailProvider, nullptr), E_POINTER);

    IThumbnailProvider* thumbs = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IThumbnailProvider, reinterpret_cast<void**>(&thumbs)), S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "a live provider keeps the module";

    IInitializeWithStream* init = nullptr;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(thumbs->QueryInterface(IID_IInitializeWithStream, reinterpret_cast<void**>(&init)), S_OK);
    ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(init->QueryInterface(kOtherIid, &out), E_NOINTERFACE);
    EXPECT_EQ(thumbs->QueryInterface(IID_IThumbnailProvider, nullptr), E_POINTER);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(init->AddRef(), 3u);
    EXPECT_EQ(thumbs->Release(), 2u);
    EXPECT_EQ(init->Release(), 1u);

    RecordingStream stream(packageWith(makeFilledPng(8, 8, Qt::red)));
    ASSERT_EQ(init->Initialize(&stream, 0), S_OK);
    EXPECT_EQ(stream.refs(), 2u) << "the provider holds the stream";
    EXPECT_EQ(init->Release(), 0u);
    EXPECT_EQ(stream.refs(), 1u) << "and lets it go when it dies";
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ThumbnailProvider, InitializeOnceAndOutPointers)
{
    // The streams outlive the provider that holds them.
    RecordingStream first(packageWith(makeFilledPng(8, 8, Qt::red)));
    RecordingStream second(Bytes(100, 0));
    Provider provider;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_ARGB;
    EXPECT_EQ(provider.thumbs->GetThumbnail(64, &bitmap, &alpha), E_UNEXPECTED);
    EXPECT_EQ(alpha, WTSAT_UNKNOWN);
    EXPECT_EQ(provider.thumbs->GetThumbnail(64, nullptr, &alpha), E_POINTER);
    EXPECT_EQ(provider.thumbs->GetThumbnail(64, &bitmap, nullptr), E_POINTER);
    EXPECT_EQ(provider.init->Initialize(nullptr, 0), E_INVALIDARG);

    ASSERT_EQ(provider.init->Initialize(&first, 0), S_OK);
    EXPECT_EQ(provider.init->Initialize(&second, 0), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
    EXPECT_EQ(second.refs(), 1u);

    // Each call rereads the stream from its start.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(provider.thumbs->GetThumbnail(64, &bitmap, &alpha), S_OK) << i;
        EXPECT_EQ(alpha, WTSAT_ARGB);
        ASSERT_NE(bitmap, nullptr);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(provider.thumbs->GetThumbnail(0, &bitmap, &alpha), E_INVALIDARG);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(alpha, WTSAT_UNKNOWN);
}

TEST(ThumbnailProvider, TargetSizeTable)
{
    const struct {
        std::uint32_t cx, w, h, tw, th;
    } cases[] = {
        {256, 4000, 3000, 256, 192}, {256, 300, 4000, 19, 256}, {256, 100, 50, 100, 50},
        {256, 1, 5000, 1, 256},      {256, 5000, 1, 256, 1},    {256, 256, 256, 256, 256},
        {256, 257, 256, 256, 255},   {256, 256, 257, 255, 256}, {1, 3, 2, 1, 1},
        {4294967295u, 100000000, 1, 100000000, 1},
    };
    for (const auto& c : cases) {
        const thumbnail::ThumbSize size = thumbnail::thumbnailSize(c.cx, c.w, c.h);
        EXPECT_EQ(size.width, c.tw) << c.cx << " " << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.th) << c.cx << " " << c.w << "x" << c.h;
    }
}

TEST(ThumbnailProvider, CoversAreScaledDownNeverUp)
{
    const struct {
        int w, h;
        UINT cx;
        int tw, th;
    } cases[] = {{4000, 3000, 256, 256, 192}, {300, 4000, 256, 19, 256}, {100, 50, 256, 100, 50},
                 {1, 5000, 256, 1, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.cx);
        const Thumb t = thumbnailOf(packageWith(makeFilledPng(c.w, c.h, QColor(10, 200, 30))), c.cx);
        ASSERT_EQ(t.hr, S_OK);
        EXPECT_EQ(t.image.size(), QSize(c.tw, c.th));
        EXPECT_EQ(t.image.pixel(t.image.width() / 2, t.image.height() / 2), qRgb(10, 200, 30));
    }
}

TEST(ThumbnailProvider, BitmapIsTopDownPremultipliedBgra)
{
    QImage cover(40, 20, QImage::Format_ARGB32);
    cover.fill(QColor(255, 0, 0, 128)); // top half: half-transparent red
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            cover.setPixelColor(x, y, QColor(0, 0, 255, 255)); // bottom half: blue
    for (std::uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        const Thumb t = thumbnailOf(packageWith(makePng(cover), method), 64);
        ASSERT_EQ(t.hr, S_OK);
        EXPECT_EQ(t.alpha, WTSAT_ARGB);
        EXPECT_TRUE(t.topDown);
        ASSERT_EQ(t.image.size(), QSize(40, 20));
        const auto* top = t.image.constScanLine(0);
        const auto* bottom = t.image.constScanLine(19);
        // Bytes in memory: blue, green, red, alpha; colour already times alpha.
        EXPECT_EQ(top[0], 0);
        EXPECT_EQ(top[1], 0);
        EXPECT_NEAR(top[2], 128, 1);
        EXPECT_EQ(top[3], 128);
        EXPECT_EQ(bottom[0], 255);
        EXPECT_EQ(bottom[2], 0);
        EXPECT_EQ(bottom[3], 255);
    }
}

TEST(ThumbnailProvider, ScaledPixelsFollowTheCover)
{
    // Left half black, right half white: the scaled picture keeps the split.
    QImage cover(800, 400, QImage::Format_RGB32);
    cover.fill(Qt::black);
    for (int y = 0; y < 400; ++y)
        for (int x = 400; x < 800; ++x)
            cover.setPixel(x, y, qRgb(255, 255, 255));
    const Thumb t = thumbnailOf(packageWith(makePng(cover)), 100);
    ASSERT_EQ(t.hr, S_OK);
    ASSERT_EQ(t.image.size(), QSize(100, 50));
    EXPECT_LE(qGray(t.image.pixel(10, 25)), 5);
    EXPECT_GE(qGray(t.image.pixel(90, 25)), 250);
    EXPECT_EQ(qAlpha(t.image.pixel(10, 25)), 255);
}

TEST(ThumbnailProvider, PictureSizeBound)
{
    EXPECT_TRUE(thumbnail::pictureSizeAllowed(10000, 10000));
    EXPECT_TRUE(thumbnail::pictureSizeAllowed(100000000, 1));
    EXPECT_FALSE(thumbnail::pictureSizeAllowed(10000, 10001));
    EXPECT_FALSE(thumbnail::pictureSizeAllowed(100000001, 1));
    EXPECT_FALSE(thumbnail::pictureSizeAllowed(0, 5));
    EXPECT_FALSE(thumbnail::pictureSizeAllowed(5, 0));

    // Past the bound the header alone refuses the picture.
    EXPECT_EQ(thumbnailOf(packageWith(makeBlankMonoPng(10000, 10001)), 256).hr, kBadFormat);
    // At the bound it decodes: 100,000,000 pixels.
    const Thumb t = thumbnailOf(packageWith(makeBlankMonoPng(10000, 10000)), 256);
    ASSERT_EQ(t.hr, S_OK);
    EXPECT_EQ(t.image.size(), QSize(256, 256));
    EXPECT_EQ(t.image.pixel(128, 128), qRgb(0, 0, 0));
}

TEST(ThumbnailProvider, BitmapSizeBound)
{
    EXPECT_TRUE(thumbnail::bitmapSizeAllowed(1073741823, 1));
    EXPECT_FALSE(thumbnail::bitmapSizeAllowed(1073741824, 1));
    EXPECT_TRUE(thumbnail::bitmapSizeAllowed(65535, 16384)); // 4294901760 bytes
    EXPECT_FALSE(thumbnail::bitmapSizeAllowed(65536, 16384)); // 4294967296 bytes
    EXPECT_TRUE(thumbnail::bitmapSizeAllowed(1, 1073741823)); // 4294967292 bytes
    EXPECT_FALSE(thumbnail::bitmapSizeAllowed(1, 1073741824));
}

TEST(ThumbnailProvider, UndecodablePngGivesBadFormat)
{
    Bytes png = makeFilledPng(16, 16, Qt::red);
    // Keep the chunk walk intact but spoil the image data and its CRC.
    const std::size_t idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::begin("IDAT") + 4) -
                             png.begin();
    ASSERT_LT(idat, png.size());
    for (std::size_t i = idat + 4; i < idat + 12; ++i)
        png[i] ^= 0xFF;
    EXPECT_EQ(thumbnailOf(packageWith(png), 64).hr, kBadFormat);
    EXPECT_EQ(thumbnailOf(Bytes(21, 0), 64).hr, E_INVALIDARG);
    EXPECT_EQ(thumbnailOf(Bytes(), 64).hr, kBadFormat);
}

TEST(ThumbnailProvider, DibLayerRejectsWhatItCannotHold)
{
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = 3;
    header.biHeight = -2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP ok = CreateDIBSection(&header, &bits);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(bits, nullptr);
    DibView view;
    ASSERT_TRUE(GetDibView(ok, &view));
    EXPECT_EQ(view.stride, 12u);
    EXPECT_EQ(view.height, -2);
    EXPECT_TRUE(DeleteObject(ok));

    header.biBitCount = 24;
    SetLastError(0);
    EXPECT_EQ(CreateDIBSection(&header, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(ThumbnailProvider, FileStreamServesThePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Bytes package = packageWith(makeFilledPng(300, 150, Qt::magenta));
    const QString path = dir.filePath("a.orv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(package.data()), static_cast<qsizetype>(package.size()));
    file.close();

    HRESULT hr = E_FAIL;
    IStream* stream = CreateFileStream(path.toStdString(), &hr);
    ASSERT_NE(stream, nullptr);
    Provider provider;
    ASSERT_EQ(provider.init->Initialize(stream, 0), S_OK);
    stream->Release();
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    ASSERT_EQ(provider.thumbs->GetThumbnail(100, &bitmap, &alpha), S_OK);
    DibView view;
    ASSERT_TRUE(GetDibView(bitmap, &view));
    EXPECT_EQ(view.width, 100);
    EXPECT_EQ(view.height, -50);
    DeleteObject(bitmap);

    EXPECT_EQ(CreateFileStream(dir.filePath("missing.orv").toStdString(), &hr), nullptr);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const Bytes& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return file.fileName();
}

Bytes readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

TEST(Thumbnailer, WritesAPngOfTheAskedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = writeFile(dir, "draft.orv", packageWith(makeFilledPng(1000, 500, QColor(0, 0, 255, 200))));
    const QString out = dir.filePath("thumb.png");
    QProcess run;
    run.start(orv::test::builtFile(ORV_THUMBNAILER_PATH), {"-s", "128", package, out});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_TRUE(image.hasAlphaChannel());
    const QColor centre = image.pixelColor(64, 32);
    EXPECT_EQ(centre.alpha(), 200);
    EXPECT_NEAR(centre.blue(), 255, 1);

    // A file URL is accepted too.
    const QString viaUrl = dir.filePath("url.png");
    run.start(orv::test::builtFile(ORV_THUMBNAILER_PATH), {"-s", "32", QUrl::fromLocalFile(package).toString(), viaUrl});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QImage(viaUrl).size(), QSize(32, 16));
}

TEST(Thumbnailer, FailsCleanlyWithoutACover)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = writeFile(dir, "broken.orv", Bytes(500, 9));
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"-s", "128", broken, dir.filePath("a.png")}, 1},
        {{"-s", "128", dir.filePath("missing.orv"), dir.filePath("b.png")}, 1},
        {{"-s", "0", broken, dir.filePath("c.png")}, 2},
        {{"-s", "x", broken, dir.filePath("d.png")}, 2},
        {{broken, dir.filePath("e.png")}, 2},
        {{"-s", "128", broken}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess run;
        run.start(orv::test::builtFile(ORV_THUMBNAILER_PATH), c.args);
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), c.exitCode);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}).isEmpty()) << "no output for a failure";
}

// The file manager finds the command through the entry file, and the
// package's type through the shared MIME entry: both must name the same type.
TEST(Thumbnailer, EntryFileNamesTheCommandAndThePackageType)
{
    const QString folder = orv::test::sourceDir() + "/thumbnail_provider/";
    QFile entryFile(folder + "orvina.thumbnailer");
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entryFile.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "[Thumbnailer Entry]");
    QMap<QString, QString> entry;
    for (const QString& line : lines.mid(1))
        entry.insert(line.section('=', 0, 0), line.section('=', 1));
    EXPECT_EQ(entry.value("TryExec"), "orvina-thumbnailer");
    EXPECT_EQ(entry.value("Exec"), "orvina-thumbnailer -s %s %i %o");
    EXPECT_EQ(QFileInfo(orv::test::builtFile(ORV_THUMBNAILER_PATH)).fileName(), "orvina-thumbnailer");
    QString mimeType = entry.value("MimeType");
    ASSERT_TRUE(mimeType.endsWith(';'));
    mimeType.chop(1);

    QFile mime(folder + "orvina-draft-package.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(xml.contains(QString("<mime-type type=\"%1\">").arg(mimeType))) << mimeType.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.orv\"/>"));
}

// Archives written by an independent ZIP writer (Python's zipfile): folder
// entries first, an archive comment, stored and deflated entries.
TEST(ThumbnailProvider, ArchivesFromAnotherZipWriter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Bytes png = makeFilledPng(600, 300, QColor(250, 120, 0));
    const QString content = writeFile(dir, "entry.bin", entryContent(png, Bytes(5000, 1)));
    const QString script = writeFile(dir, "pack.py", [] {
        const std::string text = R"PY(
import sys, zipfile
content = open(sys.argv[1], 'rb').read()
for method, out in ((zipfile.ZIP_DEFLATED, sys.argv[2]), (zipfile.ZIP_STORED, sys.argv[3])):
    with zipfile.ZipFile(out, 'w') as zf:
        zf.writestr(zipfile.ZipInfo('folder/', (2024, 1, 1, 0, 0, 0)), b'')
        info = zipfile.ZipInfo('OrvinaPRO_00112233445566778899aabbccddeeff', (2024, 1, 1, 0, 0, 0))
        info.compress_type = method
        zf.writestr(info, content)
        zf.writestr('second', content[:300])
        zf.comment = b'orvina test package'
)PY";
        return Bytes(text.begin(), text.end());
    }());
    const QString deflated = dir.filePath("deflated.orv");
    const QString stored = dir.filePath("stored.orv");
    QProcess python;
    python.start(orv::test::python3Program(), {script, content, deflated, stored});
    if (!python.waitForStarted(30000))
        GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    for (const QString& path : {deflated, stored}) {
        SCOPED_TRACE(path.toStdString());
        const Bytes package = readFile(path);
        RecordingStream stream(package);
        Bytes got;
        ASSERT_EQ(thumbnail::readCoverPng(&stream, &got), S_OK);
        EXPECT_EQ(got, png);
        const Thumb t = thumbnailOf(package, 200);
        ASSERT_EQ(t.hr, S_OK);
        EXPECT_EQ(t.image.size(), QSize(200, 100));
        EXPECT_EQ(t.image.pixel(100, 50), qRgb(250, 120, 0));
    }
}

} // namespace
} // namespace orv::thumbtest

namespace orv::thumbtest {
namespace {

// Providers on many threads at once: counts stay balanced and every thread
// gets its own picture.
TEST(ThumbnailServer, ProvidersOnManyThreads)
{
    const Bytes packages[] = {packageWith(makeFilledPng(300, 100, Qt::red)),
                              packageWith(makeFilledPng(100, 300, Qt::blue), 0)};
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                const Thumb t = thumbnailOf(packages[i % 2], 60);
                const QSize want = i % 2 ? QSize(20, 60) : QSize(60, 20);
                if (t.hr == S_OK && t.image.size() == want)
                    ++good;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 40);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

} // namespace
} // namespace orv::thumbtest
