// The Windows form of the thumbnail provider, run under Wine the way Explorer
// runs it: registered for its class id, created through COM by a Windows host,
// initialised with a stream over a draft package. Its bitmap is compared with
// the Linux form's for the same package.

#include "WineSession.h"
#include "orv_dib.h"
#include "orv_thumbnail_provider.h"
#include "package_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

using namespace orv::com;
using namespace orv::thumbtest;
using orv::test::WineSession;

const char kClassKey[] = "{69D77221-E05A-48F5-BA41-6E63DBB5912D}";
const char kThumbnailHandlerKey[] = "{e357fccd-a995-4576-b01f-234630154e96}";

QString hostProgram() { return WineSession::windowsBinary(QStringLiteral("thumbnail_host.exe")); }

// As the host prints results: "0x" and eight upper-case digits.
QString hex(HRESULT hr) { return QStringLiteral("0x") + QStringLiteral("%1").arg(quint32(hr), 8, 16, QLatin1Char('0')).toUpper(); }

// The host's report: one line a step, its name and its value.
std::map<QString, QString> reportOf(const QByteArray& output)
{
    std::map<QString, QString> lines;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space > 0)
            lines[text.left(space)] = text.mid(space + 1);
    }
    return lines;
}

// The keys an installer writes for the machine: the class served by the
// module, and the module as the thumbnail handler of draft packages.
void registerProvider(const QString& folder)
{
    QString module = WineSession::windowsPath(WineSession::windowsBinary(QStringLiteral("OrvThumbnailProvider.dll")));
    module.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    const QString reg = QStringLiteral(
                            "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\%1\\InprocServer32]\r\n"
                            "@=\"%2\"\r\n\"ThreadingModel\"=\"Apartment\"\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Classes\\.orv\\ShellEx\\%3]\r\n"
                            "@=\"%1\"\r\n")
                            .arg(kClassKey, module, kThumbnailHandlerKey);
    const QString path = folder + "/provider.reg";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reg.toUtf8());
    f.close();
    const auto result = WineSession::run(QStringLiteral("regedit"), {QStringLiteral("/S"), WineSession::windowsPath(path)});
    ASSERT_TRUE(result.finished && result.exitCode == 0) << result.output.constData();
}

struct Taken {
    std::map<QString, QString> lines; // the host's report: a name and its value
    QByteArray pixels;
};

Taken takeThumbnail(const QString& folder, const Bytes& package, UINT cx)
{
    static int serial = 0;
    const QString name = QStringLiteral("%1/package-%2.orv").arg(folder).arg(++serial);
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(package.data()), qint64(package.size()));
    f.close();
    const QString pixels = name + ".pixels";
    const auto result = WineSession::run(hostProgram(), {QStringLiteral("thumbnail"), WineSession::windowsPath(name),
                                                         QString::number(cx), WineSession::windowsPath(pixels)});
    Taken taken;
    EXPECT_TRUE(result.finished && result.exitCode == 0) << result.output.constData();
    taken.lines = reportOf(result.output);
    QFile p(pixels);
    if (p.open(QIODevice::ReadOnly))
        taken.pixels = p.readAll();
    return taken;
}

struct LinuxThumb {
    HRESULT hr = E_FAIL;
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// The Linux form on the same bytes, through its own COM-shaped entry points.
LinuxThumb linuxThumbnail(const Bytes& package, UINT cx)
{
    LinuxThumb t;
    IClassFactory* factory = nullptr;
    DllGetClassObject(orv::thumbnail::CLSID_OrvThumbnailProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    IInitializeWithStream* init = nullptr;
    factory->CreateInstance(nullptr, IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
    factory->Release();
    RecordingStream stream(package);
    init->Initialize(&stream, 0);
    IThumbnailProvider* provider = nullptr;
    init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
    init->Release();
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    t.hr = provider->GetThumbnail(cx, &bitmap, &alpha);
    provider->Release();
    DibView view;
    if (bitmap && GetDibView(bitmap, &view)) {
        t.width = view.width;
        t.height = -view.height;
        for (int y = 0; y < t.height; ++y)
            t.pixels.append(reinterpret_cast<const char*>(view.bits + y * view.stride), view.width * 4);
        DeleteObject(bitmap);
    }
    return t;
}

// A cover with every alpha level and colours that premultiplying rounds.
QImage translucentCover(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, (x + y * width) % 256));
    return image;
}

Bytes packageOf(const Bytes& png, std::uint16_t method)
{
    return buildZip({ZipEntry(kDraftId + "/", {}), ZipEntry(kDraftId, entryContent(png), method)}).bytes;
}

class WineThumbnailProvider : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!WineSession::unavailableReason().isEmpty())
            return;
        s_folder = new QTemporaryDir(QDir::currentPath() + "/wine-provider-XXXXXX");
        registerProvider(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        // The suite runs these only with the cross build and a prefix; a
        // missing one is a failure, not a skip.
        ASSERT_EQ(WineSession::unavailableReason(), QString());
        ASSERT_TRUE(s_folder && s_folder->isValid());
    }
    static QString folder() { return s_folder->path(); }

private:
    static QTemporaryDir* s_folder;
};
QTemporaryDir* WineThumbnailProvider::s_folder = nullptr;

TEST_F(WineThumbnailProvider, TheBitmapEqualsTheLinuxProvidersForTheSamePackage)
{
    const Bytes png = makePng(translucentCover(120, 80));
    for (const std::uint16_t method : {std::uint16_t(0), std::uint16_t(8)}) {
        SCOPED_TRACE(method == 0 ? "stored" : "deflated");
        const Bytes package = packageOf(png, method);
        const Taken windows = takeThumbnail(folder(), package, 256);
        const LinuxThumb linux = linuxThumbnail(package, 256);
        ASSERT_EQ(linux.hr, S_OK);
        EXPECT_EQ(windows.lines.at("create"), hex(S_OK));
        EXPECT_EQ(windows.lines.at("thumbnail"), hex(S_OK));
        EXPECT_EQ(windows.lines.at("alpha"), QString::number(WTSAT_ARGB));
        EXPECT_EQ(windows.lines.at("size"), QStringLiteral("120 80"));
        // 1 plane, 32 bits, BI_RGB (Wine reports the height of a top-down
        // section unsigned: the rows' order shows in the pixels below).
        EXPECT_TRUE(windows.lines.at("header").endsWith(QStringLiteral(" 1 32 0"))) << windows.lines.at("header").toStdString();
        ASSERT_EQ(windows.pixels.size(), linux.pixels.size());
        EXPECT_TRUE(windows.pixels == linux.pixels) << "the premultiplied BGRA pixels differ";
    }
}

TEST_F(WineThumbnailProvider, ALargeCoverIsScaledToTheAskedSizeLikeTheLinuxOne)
{
    // A smooth ramp, so the two scalers' results can be compared.
    QImage ramp(400, 300, QImage::Format_ARGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgba(255 * x / ramp.width(), 255 * y / ramp.height(), 128, 255));
    const Bytes package = packageOf(makePng(ramp), 8);
    const Taken windows = takeThumbnail(folder(), package, 256);
    const LinuxThumb linux = linuxThumbnail(package, 256);
    EXPECT_EQ(windows.lines.at("thumbnail"), hex(S_OK));
    EXPECT_EQ(windows.lines.at("size"), QStringLiteral("256 192"));
    ASSERT_EQ(windows.pixels.size(), linux.pixels.size());
    int worst = 0;
    for (qsizetype i = 0; i < windows.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(quint8(windows.pixels[i])) - int(quint8(linux.pixels[i]))));
    // Two scalers of their own (Qt's smooth one, the Imaging Component's);
    // on a ramp they stay within a few levels of each other.
    EXPECT_LE(worst, 6);
}

TEST_F(WineThumbnailProvider, HostileAndTruncatedPackagesGiveTheirErrorAndNoBitmap)
{
    const Bytes good = packageOf(makePng(translucentCover(64, 64)), 8);
    Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    Bytes flipped = good;
    for (std::size_t i = 40; i < 200 && i < flipped.size(); i += 3)
        flipped[i] ^= 0x5A;
    const Bytes encrypted =
        buildZip({ZipEntry(kDraftId, entryContent(makePng(translucentCover(8, 8))), 8, 0x1)}).bytes;
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT expected;
    };
    const std::vector<Case> cases = {
        {"21 bytes", Bytes(21, 0), E_INVALIDARG},
        {"no end record", Bytes(4096, 0x33), hresultFromWin32(ERROR_BAD_FORMAT)},
        {"truncated", truncated, hresultFromWin32(ERROR_BAD_FORMAT)},
        {"encrypted entry", encrypted, hresultFromWin32(ERROR_NOT_SUPPORTED)},
        {"damaged deflate data", flipped, linuxThumbnail(flipped, 64).hr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FAILED(c.expected));
        EXPECT_EQ(linuxThumbnail(c.bytes, 64).hr, c.expected);
        const Taken windows = takeThumbnail(folder(), c.bytes, 64);
        EXPECT_EQ(windows.lines.at("thumbnail"), hex(c.expected));
        EXPECT_EQ(windows.lines.at("alpha"), QString::number(WTSAT_UNKNOWN));
        EXPECT_EQ(windows.lines.at("bitmap"), QStringLiteral("null"));
    }
}

TEST_F(WineThumbnailProvider, TheModuleAnswersItsComContract)
{
    const QString name = folder() + "/contract.orv";
    const Bytes package = packageOf(makePng(translucentCover(32, 32)), 8);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(package.data()), qint64(package.size()));
    f.close();
    const auto result = WineSession::run(hostProgram(), {QStringLiteral("contract"), WineSession::windowsPath(name)});
    ASSERT_TRUE(result.finished && result.exitCode == 0) << result.output.constData();
    const auto report = reportOf(result.output);
    const std::vector<std::pair<const char*, HRESULT>> expected = {
        {"unload-idle", S_OK},
        {"other-class", CLASS_E_CLASSNOTAVAILABLE},
        {"null-out", E_POINTER},
        {"factory-as-stream", E_NOINTERFACE},
        {"factory", S_OK},
        {"unload-factory-held", S_FALSE},
        {"aggregate", CLASS_E_NOAGGREGATION},
        {"provider-as-factory", E_NOINTERFACE},
        {"provider", S_OK},
        {"lock", S_OK},
        {"thumbnail-uninitialized", E_UNEXPECTED},
        {"as-initialize", S_OK},
        {"initialize-null", E_INVALIDARG},
        {"initialize", S_OK},
        {"initialize-again", hresultFromWin32(ERROR_ALREADY_INITIALIZED)},
        {"thumbnail-zero", E_INVALIDARG},
        {"thumbnail-null", E_POINTER},
        {"thumbnail", S_OK},
        {"unload-locked", S_FALSE},
        {"unload-released", S_OK},
    };
    for (const auto& [step, hr] : expected) {
        const auto it = report.find(QString::fromLatin1(step));
        ASSERT_NE(it, report.end()) << step << "\n" << result.output.constData();
        EXPECT_EQ(it->second, hex(hr)) << step;
    }
    // The two COM entry points are its only exports: registration is the
    // installer's.
    EXPECT_EQ(report.at(QStringLiteral("exports")), QStringLiteral("1 1 0"));
}

} // namespace
