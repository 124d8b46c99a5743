// The backend on our real web runtime (Chromium offscreen): a page from a
// loopback server reaches the item as a picture of its known colours, and a
// forwarded click and typed text reach the page.
#include "webview_test_support.h"

#include "VedaDiziBackend.h"
#include "WebEngineProfile.h"
#include "WebEngineSettings.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

class Item : public QObject, public WebEngineViewSeam {
public:
    QObject* itemObject() override { return this; }
    WebEngineSettings* settings() const override { return settingsObject.get(); }
    WebEngineProfile* profile() const override { return nullptr; }
    double zoomFactor() const override { return 1.0; }
    QColor backgroundColor() const override { return Qt::white; }
    bool isLoading() const override { return false; }
    QSizeF itemSize() const override { return QSizeF(200, 100); }
    double windowDevicePixelRatio() const override { return 0; }
    QWindow* itemWindow() const override { return nullptr; }
    void forceActiveFocus() override {}
    void setLoadStatus(int status, const QString&, int) override { statuses << status; }
    void setLoadProgress(int) override {}
    void setPageTitle(const QString&) override {}
    void setPageUrl(const QUrl&) override {}
    void setPageImage(const QImage& image) override { picture = image; }
    void updateActions() override {}
    void reportUnsupported(const QString&) override {}
    void saveHtml(const QUrl&) override {}
    void emitJavaScriptConsoleMessage(int, const QString&, int, const QString&) override {}
    void emitWindowCloseRequested() override {}

    std::unique_ptr<WebEngineSettings> settingsObject = std::make_unique<WebEngineSettings>();
    QList<int> statuses;
    QImage picture;
};

class WebHostRealRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(realRuntime(), nullptr);
        setWebRuntimeApi(realRuntime());
    }
    void TearDown() override
    {
        backend.reset();
        setWebRuntimeApi(nullptr);
    }

    void start(const OnePageServer& server)
    {
        ASSERT_TRUE(server.isListening());
        backend = std::make_unique<VedaDiziBackend>(&item);
        backend->load(server.url());
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.statuses.contains(VedaDiziBackend::LoadSucceededStatus); },
                                    kRuntimeDeadlineMs));
    }

    QString evaluate(const QString& script)
    {
        bool done = false;
        QString text;
        backend->evaluate(script, [&](const QVariant& value) {
            text = value.toString();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, kRuntimeDeadlineMs))
            return QStringLiteral("<timeout>");
        return text;
    }

    bool waitForScript(const QString& script, const QString& expected)
    {
        QString last;
        const bool ok = QTest::qWaitFor([&] { return (last = evaluate(script)) == expected; }, kRuntimeDeadlineMs);
        if (!ok)
            ADD_FAILURE() << script.toStdString() << " gave " << last.toStdString();
        return ok;
    }

    void click(QPointF at)
    {
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        backend->sendMouseEvent(&move);
        backend->sendMouseEvent(&press);
        backend->sendMouseEvent(&release);
    }

    void type(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        backend->sendKeyEvent(&press);
        backend->sendKeyEvent(&release);
    }

    Item item;
    std::unique_ptr<VedaDiziBackend> backend;
};

} // namespace

TEST_F(WebHostRealRuntime, LoadedPageArrivesAsAPictureOfItsColours)
{
    OnePageServer server("<html><body style='margin:0;background:#ff0000'>"
                         "<div style='position:absolute;left:0;top:0;width:50px;height:40px;background:#0000ff'></div>"
                         "</body></html>");
    start(server);
    const bool painted = QTest::qWaitFor(
        [&] {
            return item.picture.size() == QSize(200, 100) && sameColour(item.picture.pixel(10, 10), qRgb(0, 0, 255)) &&
                   sameColour(item.picture.pixel(150, 80), qRgb(255, 0, 0));
        },
        kRuntimeDeadlineMs);
    ASSERT_TRUE(painted) << "last picture " << item.picture.width() << "x" << item.picture.height();
    EXPECT_EQ(item.picture.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(item.statuses.value(0), VedaDiziBackend::LoadStartedStatus);
}

TEST_F(WebHostRealRuntime, ForwardedClickAndTypedTextReachThePage)
{
    OnePageServer server("<html><body style='margin:0'>"
                         "<input id='field' style='position:absolute;left:0;top:0;width:200px;height:40px;border:0'>"
                         "<script>window.clicks=[];document.addEventListener('mousedown',function(e){"
                         "window.clicks.push(e.button+':'+e.clientX+','+e.clientY)});</script></body></html>");
    start(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.picture.isNull(); }, kRuntimeDeadlineMs));
    backend->setFocused(true);

    // The engine drops input that comes before the first composited frame; click until seen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            click(QPointF(20, 15));
            return QTest::qWaitFor([&] { return evaluate("String(window.clicks.length > 0)") == "true"; }, 1000);
        },
        kRuntimeDeadlineMs));
    EXPECT_EQ(evaluate("window.clicks[0]"), "0:20,15");
    ASSERT_TRUE(waitForScript("document.activeElement.id", "field"));

    type(Qt::Key_A, "a");
    type(Qt::Key_B, "B", Qt::ShiftModifier);
    backend->commitText(QString::fromUtf8("\xC3\xA9"));
    EXPECT_TRUE(waitForScript("document.getElementById('field').value", QString::fromUtf8("aB\xC3\xA9")));
    type(Qt::Key_Backspace, "\b");
    EXPECT_TRUE(waitForScript("document.getElementById('field').value", "aB"));
}
