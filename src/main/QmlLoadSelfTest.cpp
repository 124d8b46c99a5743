#include "main/QmlLoadSelfTest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <memory>

namespace orv::app {
namespace {

constexpr int kPollMs = 100;
constexpr int kChannelLimitMs = 15000;
constexpr int kDrawWaitMs = 500;
constexpr int kFixtureWidth = 640;
constexpr int kFixtureHeight = 480;

const char kReportName[] = "/orvwebview-verification.txt";
const char kScreenshotName[] = "/orvwebview-verification.png";
const char kFixtureUrl[] = "qrc:/OrvWebViewVerification.qml";

// A red page that asks the host's "orvina" object for an echo over the web
// channel, with a green QML square drawn over its right part. No resource of
// this name exists; the URL only anchors relative paths.
const char kFixture[] = R"QML(import QtQuick
import QtWebChannel
import ROvuZiv

Item {
    id: root
    width: 640
    height: 480
    property bool verified: false
    property string backend: web.backendName

    QtObject {
        id: bridge
        WebChannel.id: "orvina"
        function echo(message: string): string { return "Qt:" + message }
    }

    WebChannel {
        id: channel
        registeredObjects: [bridge]
    }

    WebEngineView {
        id: web
        anchors.fill: parent
        webChannel: channel
        Component.onCompleted: loadHtml(
            "<!DOCTYPE html><html><head><title>OrvWebView integration</title>"
            + "<style>body { margin: 0; background: red; }</style>"
            + "<script src=\"qrc:/js/qwebchannel.js\"></script>"
            + "<script>new QWebChannel(qt.webChannelTransport, function (channel) {"
            + " channel.objects.orvina.echo(\"hello\", function (answer) { window.reply = answer; });"
            + " });</script></head><body></body></html>",
            "qrc:/html/")
    }

    Rectangle {
        x: 500
        width: 100
        height: 100
        color: "#00ff00"
    }

    Timer {
        interval: 100
        repeat: true
        running: !root.verified
        onTriggered: web.runJavaScript("window.reply === \"Qt:hello\" && 6 * 7 === 42", function (result) {
            if (result === true)
                root.verified = true
        })
    }
}
)QML";

// Every report line goes to the file and, for runs in CI, to standard output.
class Report {
public:
    explicit Report(QFile& file) : m_file(&file) {}

    void line(const QString& text)
    {
        const QString withEnd = text + QLatin1Char('\n');
        m_file << withEnd;
        m_file.flush();
        std::fputs(withEnd.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }

private:
    QTextStream m_file;
};

// A component's errors already end each line; the report adds its own end.
QString errorText(const QQmlComponent& component)
{
    QString text = component.errorString();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

bool compileScreens(QQmlEngine& engine, const QStringList& screens, Report& report)
{
    bool allReady = true;
    for (const QString& screen : screens) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/") + screen), QQmlComponent::PreferSynchronous);
        if (component.isReady()) {
            report.line(QStringLiteral("PASS ") + screen);
        } else {
            allReady = false;
            report.line(QStringLiteral("FAIL ") + screen);
            report.line(errorText(component));
        }
    }
    return allReady;
}

// Runs a local event loop until the item reports the page verified or the
// limit is reached, so the web runtime and the renderer keep working.
void waitForVerified(QObject* item)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, item] {
        if (item->property("verified").toBool())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(kChannelLimitMs);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start();
    loop.exec();
}

void waitToDraw()
{
    QEventLoop loop;
    QTimer drawn;
    drawn.setSingleShot(true);
    QObject::connect(&drawn, &QTimer::timeout, &loop, &QEventLoop::quit);
    drawn.start(kDrawWaitMs);
    loop.exec();
}

bool saveComposition(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    const bool coloursRight = selfTestCompositionRight(image);
    const bool saved = image.save(path);
    if (!saved)
        qWarning("QML load self-test: cannot save the screenshot %s", qUtf8Printable(path));
    return coloursRight && saved;
}

} // namespace

QStringList selfTestScreens()
{
    return {QStringLiteral("main.qml"),
            QStringLiteral("window/CaptchaWindow.qml"),
            QStringLiteral("window/CourseDetailWindow.qml"),
            QStringLiteral("window/DeveloperWindow.qml"),
            QStringLiteral("window/EmptyWindow.qml"),
            QStringLiteral("window/LoginWindow.qml"),
            QStringLiteral("window/PaintVideoWindow.qml"),
            QStringLiteral("window/ProductDetailWindow.qml"),
            QStringLiteral("window/TestWindow.qml"),
            QStringLiteral("window/UpdateWindow.qml"),
            QStringLiteral("window/WebWindow.qml")};
}

SelfTestSamplePoints selfTestSamplePoints(int imageWidth)
{
    // The product is exact before the division, so a true half stays a half
    // and rounds away from zero.
    const int a = int(std::lround(40.0 * imageWidth / kFixtureWidth));
    const int b = int(std::lround(550.0 * imageWidth / kFixtureWidth));
    return {QPoint(a, a), QPoint(b, a)};
}

bool selfTestColoursRight(const QColor& page, const QColor& overlay)
{
    return page.red() >= 221 && page.green() <= 39 && overlay.green() >= 221 && overlay.red() <= 39;
}

bool selfTestCompositionRight(const QImage& image)
{
    if (image.isNull())
        return false;
    const SelfTestSamplePoints points = selfTestSamplePoints(image.width());
    if (!image.valid(points.page) || !image.valid(points.overlay))
        return false;
    return selfTestColoursRight(image.pixelColor(points.page), image.pixelColor(points.overlay));
}

int runQmlLoadSelfTest(QQmlEngine& engine, const QString& outputDir, const QStringList& screens)
{
    QFile reportFile(outputDir + QLatin1String(kReportName));
    if (!reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning("QML load self-test: cannot write the report %s: %s", qUtf8Printable(reportFile.fileName()),
                 qUtf8Printable(reportFile.errorString()));
        return 1;
    }
    Report report(reportFile);

    const bool screensReady = compileScreens(engine, screens, report);

    QQmlComponent fixture(&engine);
    fixture.setData(QByteArray(kFixture), QUrl(QLatin1String(kFixtureUrl)));
    std::unique_ptr<QObject> object(fixture.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        report.line(QStringLiteral("FAIL runtime fixture: ") + errorText(fixture));
        return 1;
    }

    auto window = std::make_unique<QQuickWindow>();
    item->setParentItem(window->contentItem());
    window->resize(kFixtureWidth, kFixtureHeight);
    window->show();

    waitForVerified(item);
    const bool verified = item->property("verified").toBool();
    const QString backend = item->property("backend").toString();
    const bool channelWorks = verified && backend.contains(QLatin1String("VedaDizi"), Qt::CaseInsensitive);
    report.line(QLatin1String(channelWorks ? "PASS" : "FAIL") +
                QStringLiteral(" VedaDizi / JavaScript / host qrc WebChannel"));

    waitToDraw();
    const QImage grabbed = window->grabWindow();
    const bool composed = saveComposition(grabbed, outputDir + QLatin1String(kScreenshotName));
    report.line(QLatin1String(composed ? "PASS" : "FAIL") + QStringLiteral(" Web page and QML overlay composition"));

    item->setParentItem(nullptr);
    object.reset();
    window.reset();

    return screensReady && channelWorks && composed ? 0 : 1;
}

} // namespace orv::app

int runQmlLoadSelfTest(QQmlEngine& engine)
{
    // The report sits beside the program, where a user is asked to find it.
    return orv::app::runQmlLoadSelfTest(engine, QCoreApplication::applicationDirPath());
}
