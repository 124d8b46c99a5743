// The folder-transfer and data-repair screens with the real kit: opened by
// the router as the launcher opens them, driven by their buttons.
#include "helper/DataFolder.h"
#include "helper/SettingsHelper.h"

#include "../main/qml_test_util.h"
#include "settings_sandbox.h"
#include "transfer_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <vector>

namespace {

using namespace orv::app;
using orv::test::callQml;
using orv::test::createQml;
using orv::test::fillDataRoot;
using orv::test::putFile;
using orv::test::SettingsSandbox;
using orv::test::snapshot;

constexpr int kTransferScreenDeadlineMs = 30000;

const QByteArray kRouter = R"(
    import QtQuick
    import OrvKit
    QtObject {
        function open(route, argument) {
            FluRouter.routes = {
                "/folderTransfer": "qrc:/window/FolderTransferWindow.qml",
                "/fixData": "qrc:/window/FixDataWindow.qml"
            }
            return FluRouter.navigate(route, argument)
        }
    }
)";

// A screen opened through the router, with the codes it ends the loop with.
class Screen {
public:
    Screen(SettingsHelper& settings, const QString& route, const QVariantMap& argument)
    {
        m_engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &settings);
        QObject::connect(&m_engine, &QQmlEngine::exit, &m_engine, [this](int code) { codes.push_back(code); });
        QString errors;
        m_router = createQml(m_engine, kRouter, &errors);
        EXPECT_TRUE(m_router) << errors.toStdString();
        if (m_router)
            window = qobject_cast<QQuickWindow*>(callQml(m_router.get(), "open", {route, argument}).value<QObject*>());
    }

    QQuickItem* item(const char* name) const
    {
        return window ? findItem(window->contentItem(), QLatin1String(name)) : nullptr;
    }
    // Through the visual tree: the QObject tree of a screen is not the one
    // its items are shown in.
    static QQuickItem* findItem(QQuickItem* from, const QString& name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QString text(const char* name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    bool shows(const char* name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible();
    }
    bool waitPhase(const QString& phase) const
    {
        return QTest::qWaitFor([&] { return window && window->property("phase").toString() == phase; },
                               kTransferScreenDeadlineMs);
    }
    // A real press and release in the middle of a button.
    void click(const char* name) const
    {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window.data(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Saved as a test artifact when ORV_TEST_SCREENSHOTS names a folder.
    void screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("ORV_TEST_SCREENSHOTS");
        if (!folder.isEmpty() && window)
            window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    bool waitExit() const
    {
        return QTest::qWaitFor([&] { return !codes.empty(); }, kTransferScreenDeadlineMs);
    }

    // The router destroys a window once it is closed.
    QPointer<QQuickWindow> window;
    std::vector<int> codes;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_router;
};

TEST(FolderTransferScreen, ShowsTheTargetMovesWithProgressAndRestartsWith777)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const QString chosen = box.path("chosen");

    Screen screen(*settings, "/folderTransfer", {{"newFolder", chosen + "//"}});
    ASSERT_TRUE(screen.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kTransferScreenDeadlineMs));
    ASSERT_TRUE(screen.waitPhase("done")) << screen.text("transferMessage").toStdString();

    screen.screenshot("folder-transfer-done");
    EXPECT_EQ(screen.text("transferTitle"), "已完成");
    EXPECT_EQ(screen.text("transferTarget"), chosen + "/OrvinaPro");
    EXPECT_EQ(screen.text("transferProgress"), "100%");
    EXPECT_FALSE(screen.shows("cancelButton"));
    EXPECT_EQ(settings->rootDir(), chosen + "/OrvinaPro");
    EXPECT_TRUE(QFileInfo::exists(chosen + "/OrvinaPro/db/orvina.db"));

    screen.click("finishButton");
    ASSERT_TRUE(screen.waitExit());
    EXPECT_EQ(screen.codes, std::vector<int>{777});
}

TEST(FolderTransferScreen, AFailedMoveShowsItsMessageAndCancelClosesTheWindow)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const QString oldRoot = settings->rootDir();
    ASSERT_TRUE(putFile(box.path("chosen/OrvinaPro/db"), "a file where a folder goes"));

    Screen screen(*settings, "/folderTransfer", {{"newFolder", box.path("chosen")}});
    ASSERT_TRUE(screen.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kTransferScreenDeadlineMs));
    ASSERT_TRUE(screen.waitPhase("failed"));
    screen.screenshot("folder-transfer-failed");
    EXPECT_EQ(screen.text("transferTitle"), "迁移失败");
    EXPECT_TRUE(screen.text("transferMessage").startsWith("无法创建目录: " + box.path("chosen/OrvinaPro/db")))
        << screen.text("transferMessage").toStdString();
    EXPECT_FALSE(screen.shows("finishButton"));
    EXPECT_EQ(settings->rootDir(), oldRoot);

    screen.click("cancelButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.window || !screen.window->isVisible(); },
                                kTransferScreenDeadlineMs));
    EXPECT_TRUE(screen.codes.empty());
}

TEST(FolderTransferScreen, ARefusedTargetEndsTheWaitAtOnce)
{
    SettingsSandbox box;
    auto settings = box.start();
    // The current root itself, as a hand-written "-newFolder=" may name it.
    orv::test::WarningLog log;
    Screen screen(*settings, "/folderTransfer", {{"newFolder", box.dataHome()}});
    ASSERT_TRUE(screen.window);
    ASSERT_TRUE(screen.waitPhase("failed"));
    EXPECT_EQ(screen.text("transferMessage"), "请选择当前目录之外的文件夹作为保存位置!");
    EXPECT_TRUE(screen.shows("cancelButton"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST(FixDataScreen, RepairsOnOpeningAndRestartsWith777)
{
    SettingsSandbox box;
    ASSERT_TRUE(fillDataRoot(box.dataHome()));
    {
        auto first = box.start();
        first->saveRootDir(box.dataHome());
    }
    ASSERT_TRUE(QDir(box.defaultRoot()).removeRecursively());
    auto settings = box.start();
    ASSERT_TRUE(settings->isDataInWrongLocation());

    orv::test::WarningLog log;
    Screen screen(*settings, "/fixData", {});
    ASSERT_TRUE(screen.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kTransferScreenDeadlineMs));
    ASSERT_TRUE(screen.waitPhase("done")) << screen.text("fixMessage").toStdString();
    screen.screenshot("fix-data-done");
    EXPECT_EQ(screen.text("fixMessage"), "草稿数据修复完成，需要重新启动软件以完成修复。");
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_FALSE(screen.shows("fixBusy"));
    EXPECT_EQ(settings->rootDir(), box.defaultRoot());
    EXPECT_TRUE(QFileInfo::exists(box.defaultRoot() + "/db/orvina.db"));

    screen.click("restartButton");
    ASSERT_TRUE(screen.waitExit());
    EXPECT_EQ(screen.codes, std::vector<int>{777});
}

TEST(FixDataScreen, AFailedRepairAsksToContactServiceAndConfirmCloses)
{
    SettingsSandbox box;
    auto settings = box.start();
    // Nothing sits in the wrong place: the repair refuses.
    Screen screen(*settings, "/fixData", {});
    ASSERT_TRUE(screen.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kTransferScreenDeadlineMs));
    ASSERT_TRUE(screen.waitPhase("failed"));
    EXPECT_TRUE(screen.text("fixMessage").startsWith("草稿数据修复失败，请联系客服处理。\n"));
    EXPECT_FALSE(screen.shows("restartButton"));

    screen.click("confirmButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.window || !screen.window->isVisible(); },
                                kTransferScreenDeadlineMs));
    EXPECT_TRUE(screen.codes.empty());
}

} // namespace
