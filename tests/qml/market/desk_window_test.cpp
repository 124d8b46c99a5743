// The cloud desk window against the loopback server's desk: folders and
// files made, renamed, moved, searched, deleted, downloaded and uploaded
// as a person does it, and the server's trouble told in the window.
#include "market_driver.h"

#include "controller/MaterialCloudController.h"
#include "component/BrushModel.h"
#include "component/BrushPackage.h"
#include "manager/BrushStoreManager.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace orv::test::market;

class DeskWindow : public MarketScreenTest {
protected:
    void SetUp() override
    {
        MarketScreenTest::SetUp();
        // The program's download folder in the test's own home, empty.
        downloads = MaterialCloudController().getDownloadPath();
        ASSERT_FALSE(downloads.isEmpty());
        ASSERT_TRUE(QDir(downloads).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(downloads));
        ASSERT_TRUE(server->serveFile(QStringLiteral("/files/dawn.png"), pngBytes(40, 30, Qt::yellow)));
        ASSERT_TRUE(server->serveFile(QStringLiteral("/files/ink.bru"), QByteArray("not a brush package")));
        // Two picture folders, a file in none and one in the first folder,
        // and a brush the picture tab must not show.
        const QJsonObject seeded = seedDesk(QJsonObject{
            {"folders", QJsonArray{QJsonObject{{"cate", 2}, {"name", "Sketches"}},
                                   QJsonObject{{"cate", 2}, {"name", "References"}}}},
            {"files", QJsonArray{QJsonObject{{"cate", 2}, {"folder", -1}, {"fileName", "dawn.png"},
                                             {"fileSize", 2048}, {"fileUrl", server->url("/files/dawn.png")},
                                             {"coverUrl", server->url("/files/dawn.png")}},
                                 QJsonObject{{"cate", 2}, {"folder", 0}, {"fileName", "pose.png"},
                                             {"fileSize", 4096}, {"fileUrl", "desk/pose.png"}},
                                 QJsonObject{{"cate", 1}, {"folder", -1}, {"fileName", "ink.bru"},
                                             {"fileSize", 512}, {"fileUrl", server->url("/files/ink.bru")}}}}});
        const QJsonArray folders = seeded.value(QStringLiteral("folders")).toArray();
        const QJsonArray files = seeded.value(QStringLiteral("files")).toArray();
        ASSERT_EQ(folders.size(), 2);
        ASSERT_EQ(files.size(), 3);
        sketches = folders.at(0).toObject().value(QStringLiteral("id")).toInt();
        references = folders.at(1).toObject().value(QStringLiteral("id")).toInt();
        dawn = files.at(0).toObject().value(QStringLiteral("id")).toInt();
        pose = files.at(1).toObject().value(QStringLiteral("id")).toInt();
        brush = files.at(2).toObject().value(QStringLiteral("id")).toInt();
    }

    static QString folderItem(int id) { return QStringLiteral("deskFolder_%1").arg(id); }
    static QString fileItem(int id) { return QStringLiteral("deskFile_%1").arg(id); }

    // The server's folder or file with that id, or an empty object.
    QJsonObject onServer(const QString& kind, int id)
    {
        for (const QJsonValue& each : deskState().value(kind).toArray())
            if (each.toObject().value(QStringLiteral("id")).toInt() == id)
                return each.toObject();
        return {};
    }
    QStringList folderNames(int cate)
    {
        QStringList names;
        for (const QJsonValue& each : deskState().value(QStringLiteral("folders")).toArray())
            if (each.toObject().value(QStringLiteral("cate")).toInt() == cate)
                names << each.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    void openFolderMenu(int id)
    {
        ASSERT_TRUE(waitShown(folderItem(id)));
        clickItem(shownIn(folderItem(id), QStringLiteral("deskFolderMenuButton")));
        waitOpened(QStringLiteral("deskFolderMenu"));
    }
    void answerName(const QString& name)
    {
        waitOpened(QStringLiteral("deskNameDialog"));
        typeInto(QStringLiteral("nameField"), name);
        click(QStringLiteral("nameAccept"));
    }
    void answerQuestion(const QString& button)
    {
        waitOpened(QStringLiteral("deskMessageDialog"));
        click(button);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !window->findChild<QObject*>(QStringLiteral("deskMessageDialog"))->property("visible").toBool();
        }, kUiMs));
    }
    bool shows(const QString& name) const { return shown(name) != nullptr; }

    QString downloads;
    int sketches = 0;
    int references = 0;
    int dawn = 0;
    int pose = 0;
    int brush = 0;
};

TEST_F(DeskWindow, FoldersAndFilesAreMadeRenamedMovedSearchedAndDeleted)
{
    ASSERT_NE(openDesk(), nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Cloud desk"));
    // Pictures first: the loose file, the two folders and the desk's use.
    ASSERT_TRUE(waitShown(fileItem(dawn)));
    EXPECT_TRUE(waitShown(folderItem(sketches)));
    EXPECT_TRUE(shows(folderItem(references)));
    EXPECT_FALSE(shows(fileItem(pose)));
    EXPECT_TRUE(waitTextHas(QStringLiteral("deskInfo"), QStringLiteral("已用")));
    screenshot(QStringLiteral("desk-pictures"));

    // A new folder.
    click(QStringLiteral("deskNewFolderButton"));
    answerName(QStringLiteral("Inks & washes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNames(2).contains(QStringLiteral("Inks & washes")); }, kUiMs));
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QStringLiteral("made")));
    int inks = 0;
    for (const QJsonValue& each : deskState().value(QStringLiteral("folders")).toArray())
        if (each.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Inks & washes"))
            inks = each.toObject().value(QStringLiteral("id")).toInt();
    ASSERT_TRUE(waitShown(folderItem(inks)));

    // Renamed through its menu.
    openFolderMenu(inks);
    pickMenuItem(QStringLiteral("deskFolderRename"));
    answerName(QStringLiteral("Inks"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return onServer("folders", inks).value(QStringLiteral("name")).toString() == QStringLiteral("Inks");
    }, kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* name = shownIn(folderItem(inks), QStringLiteral("deskFolderName"));
        return name && name->property("text").toString() == QStringLiteral("Inks");
    }, kUiMs));

    // References goes up above Sketches.
    openFolderMenu(references);
    pickMenuItem(QStringLiteral("deskFolderUp"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return folderNames(2) == QStringList({"References", "Sketches", "Inks"});
    }, kUiMs)) << folderNames(2).join(',').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* up = shown(folderItem(references));
        QQuickItem* down = shown(folderItem(sketches));
        return up && down && up->y() < down->y();
    }, kUiMs));

    // The loose file moves into Sketches.
    click(fileItem(dawn));
    ASSERT_TRUE(waitTextIs(QStringLiteral("deskSelectedName"), QStringLiteral("dawn.png")));
    click(QStringLiteral("deskMoveFileButton"));
    waitOpened(QStringLiteral("deskMoveMenu"));
    pickMenuItem(QStringLiteral("deskMoveTo_%1").arg(sketches));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return onServer("files", dawn).value(QStringLiteral("folderId")).toInt() == sketches;
    }, kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(fileItem(dawn)); }, kUiMs));

    // In Sketches: both files; one is renamed.
    click(folderItem(sketches));
    ASSERT_TRUE(waitShown(fileItem(dawn)));
    ASSERT_TRUE(waitShown(fileItem(pose)));
    click(fileItem(pose));
    click(QStringLiteral("deskRenameFileButton"));
    answerName(QStringLiteral("pose-2.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return onServer("files", pose).value(QStringLiteral("fileName")).toString() == QStringLiteral("pose-2.png");
    }, kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* name = shownIn(fileItem(pose), QStringLiteral("deskFileName"));
        return name && name->property("text").toString() == QStringLiteral("pose-2.png");
    }, kUiMs));
    screenshot(QStringLiteral("desk-sketches"));

    // A search over the category.
    typeInto(QStringLiteral("deskSearchField"), QStringLiteral("pose"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(fileItem(pose)) && !shows(fileItem(dawn)); }, kUiMs));
    EXPECT_EQ(server->requests(QStringLiteral("/api/cloud/search")).last().queryValue(QStringLiteral("keyword")),
              QStringLiteral("pose"));

    // The file is deleted after the person confirms.
    click(fileItem(pose));
    click(QStringLiteral("deskDeleteFileButton"));
    answerQuestion(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onServer("files", pose).isEmpty(); }, kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(fileItem(pose)); }, kUiMs));

    // A folder deleted: cancelling keeps it, confirming removes it.
    openFolderMenu(inks);
    pickMenuItem(QStringLiteral("deskFolderDelete"));
    answerQuestion(QStringLiteral("messageCancel"));
    openFolderMenu(inks);
    pickMenuItem(QStringLiteral("deskFolderDelete"));
    answerQuestion(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folderNames(2).contains(QStringLiteral("Inks")); }, kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(folderItem(inks)); }, kUiMs));
    EXPECT_EQ(server->requests(QStringLiteral("/api/cloud/del")).size(), 2);

    // The brushes tab shows the brushes' files only, and uploads brushes.
    click(QStringLiteral("deskCate_1"));
    ASSERT_TRUE(waitShown(fileItem(brush)));
    EXPECT_FALSE(shows(fileItem(dawn)));
    EXPECT_TRUE(shows(QStringLiteral("deskUploadButton")));
    EXPECT_EQ(text(QStringLiteral("deskUploadButton")), QStringLiteral("Upload brushes"));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, ASlowListingOfTheFolderLeftDoesNotFillTheOneChosen)
{
    ASSERT_NE(openDesk(), nullptr);
    click(folderItem(sketches));
    ASSERT_TRUE(waitShown(fileItem(pose)));
    // The loose files' listing answers late, after the person has gone on
    // to Sketches.
    const int listed = int(server->requests(QStringLiteral("/api/cloud/getFiles")).size());
    QJsonObject late{{"status", 1}, {"msg", ""}, {"hasMore", false},
                     {"data", QJsonArray{onServer(QStringLiteral("files"), dawn)}}};
    ASSERT_TRUE(answer(QStringLiteral("/api/cloud/getFiles"), {{"times", 1}, {"delay_ms", 2000}, {"json", late}}));
    click(folderItem(0));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return server->requests(QStringLiteral("/api/cloud/getFiles")).size() == listed + 1;
    }, kUiMs));
    click(folderItem(sketches));
    ASSERT_TRUE(waitShown(fileItem(pose)));
    // Both answers in: the window still shows the folder chosen last.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* files = shown(QStringLiteral("deskFiles"));
        return server->requests(QStringLiteral("/api/cloud/getFiles")).size() == listed + 2 && files
               && !files->property("busy").toBool();
    }, kUiMs));
    EXPECT_TRUE(shows(fileItem(pose)));
    EXPECT_FALSE(shows(fileItem(dawn)));
    EXPECT_TRUE(shown(folderItem(sketches))->property("highlighted").toBool());
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, DownloadsAFileWithoutReplacingOneThere)
{
    const QByteArray picture = pngBytes(40, 30, Qt::yellow);
    ASSERT_TRUE(writeFile(downloads + QStringLiteral("/dawn.png"), "kept"));
    ASSERT_NE(openDesk(), nullptr);
    click(fileItem(dawn));
    click(QStringLiteral("deskDownloadButton"));
    const QString saved = downloads + QStringLiteral("/dawn (2).png");
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), saved)) << text("deskMessage").toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    QFile kept(downloads + QStringLiteral("/dawn.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    // A file the desk gives no address for is refused with a word.
    click(folderItem(sketches));
    click(fileItem(pose));
    click(QStringLiteral("deskDownloadButton"));
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QStringLiteral("no address")));
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, ADownloadedBrushGoesToTheLibraryThroughItsQueue)
{
    auto* brushes = orv::app::BrushManager::instance();
    int starts = 0;
    QList<bool> finished;
    const auto started = QObject::connect(brushes, &orv::app::BrushManager::importStart, brushes, [&] {
        EXPECT_TRUE(finished.isEmpty());
        ++starts;
    });
    const auto ended = QObject::connect(brushes, &orv::app::BrushManager::importFinish, brushes,
                                        [&](bool ok) { finished << ok; });
    ASSERT_NE(openDesk(), nullptr);
    click(QStringLiteral("deskCate_1"));
    click(fileItem(brush));
    click(QStringLiteral("deskDownloadButton"));
    // The library's answer, not the download's, is what the desk tells.
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QStringLiteral("could not be added to the brush library")))
        << text("deskMessage").toStdString();
    QObject::disconnect(started);
    QObject::disconnect(ended);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, ABrushFromTheMarketIsTakenInAtOnceAsTheMarkets)
{
    // A brush file of the library's, as the market sold it, and a damaged
    // one; both came from the market.
    auto* brushes = orv::app::BrushManager::instance();
    brushes->initBrushDataAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return brushes->isInitBrushCompleted(); }, 20000));
    QList<orv::app::BrushModel*> sold;
    for (orv::app::BrushPackage* pkg : brushes->getPackageListByType(1))
        for (orv::app::BrushModel* b : pkg->getBrushList(1))
            if (sold.isEmpty())
                sold << b;
    ASSERT_FALSE(sold.isEmpty());
    QTemporaryDir made;
    const QString file = made.filePath(QStringLiteral("sold.bru"));
    ASSERT_TRUE(brushes->exportUserBrushes(sold, file));
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    ASSERT_TRUE(server->serveFile(QStringLiteral("/files/sold.bru"), bytes.readAll()));
    const QJsonArray files = seedDesk(QJsonObject{
        {"files", QJsonArray{QJsonObject{{"cate", 1}, {"folder", -1}, {"fileName", "sold.bru"}, {"fileSize", 512},
                                         {"fileUrl", server->url("/files/sold.bru")}, {"source", 2}},
                             QJsonObject{{"cate", 1}, {"folder", -1}, {"fileName", "torn.bru"}, {"fileSize", 512},
                                         {"fileUrl", server->url("/files/ink.bru")}, {"source", 2}}}}})
                                .value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 2);

    // Not through the import queue: the library takes it in at once.
    int queued = 0;
    const auto started = QObject::connect(brushes, &orv::app::BrushManager::importStart, brushes, [&] { ++queued; });
    ASSERT_NE(openDesk(), nullptr);
    click(QStringLiteral("deskCate_1"));
    struct Case {
        int file;
        const char* said;
    };
    for (const Case c : {Case{1, "could not be added to the brush library"}, Case{0, "was added to the brush library"}}) {
        SCOPED_TRACE(c.said);
        const int idsBefore = int(brushes->brushIds().size());
        click(fileItem(files.at(c.file).toObject().value(QStringLiteral("id")).toInt()));
        click(QStringLiteral("deskDownloadButton"));
        ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QString::fromLatin1(c.said)))
            << text("deskMessage").toStdString();
        if (c.file == 0) {
            ASSERT_EQ(brushes->brushIds().size(), idsBefore + 1);
            orv::app::BrushModel* arrived = brushes->getBrushById(brushes->brushIds().last(), 1);
            ASSERT_NE(arrived, nullptr);
            EXPECT_EQ(arrived->name(), sold.first()->name());
        }
    }
    QObject::disconnect(started);
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

// The draft chooser's rows: listing the home's drafts looks for no draft's
// cover (nor reads its size, a walk of its folder); the chooser asks for
// the details of the rows it shows, once each, from the drafts themselves.
constexpr char kDraftChooser[] = R"(
import QtQuick
import QtQuick.Controls
import "qrc:/product"
import "qrc:/product/UploadSources.js" as Sources
ApplicationWindow {
    id: win
    width: 800
    height: 600
    visible: true
    // Counted outside any property: a count kept in one would be a
    // binding's own input.
    readonly property var counts: ({ coverLooks: 0 })
    property var rows: []
    function coverLooks() { return counts.coverLooks }
    // Objects, as the draft store's drafts are.
    Component {
        id: draftType
        QtObject {
            property string name
            property int canvasWidth: 640
            property int canvasHeight: 480
            property string coverPath: "/nowhere/cover.png"
            property real size: 2048
        }
    }
    function folder(name, count, subs) {
        const drafts = []
        for (let i = 0; i < count; ++i)
            drafts.push(draftType.createObject(win, { name: name + " " + i }))
        return { name: name, getSubDrafts: () => drafts, getSubFolders: () => subs }
    }
    function list() {
        rows = Sources.draftRows(folder("", 300, [folder("Inner", 1, [])]), "Drafts")
        return rows.length
    }
    function show() {
        chooser.show("Drafts", rows, d => Sources.draftDetail(d, path => { win.counts.coverLooks++; return false }))
    }
    // Rows that carry their own details, as the brushes' do.
    function showPlain() {
        const plain = [{ header: "Brushes" }]
        for (let i = 0; i < 20; ++i)
            plain.push({ key: "b" + i, label: "brush " + i, detail: "plain", cover: "", value: { name: "b" + i } })
        chooser.show("Brushes", plain)
    }
    ChooserPopup { id: chooser; objectName: "chooser" }
}
)";

TEST(DraftChooser, RowsAreDescribedOnlyWhenShown)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    orv::test::WarningLog log;
    QQmlEngine engine;
    orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
    QString errors;
    std::unique_ptr<QObject> root = orv::test::createQml(engine, QByteArray(kDraftChooser), &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kUiMs));

    // Two headers, 301 drafts.
    EXPECT_EQ(orv::test::callQml(root.get(), "list").toInt(), 303);
    EXPECT_EQ(orv::test::callQml(root.get(), "coverLooks").toInt(), 0);

    orv::test::callQml(root.get(), "show");
    QQuickItem* first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QList<QQuickItem*> pending{window->contentItem()};
        while (!pending.isEmpty() && !first) {
            QQuickItem* item = pending.takeFirst();
            if (item->objectName() == QStringLiteral("chooserRow_1") && item->isVisible())
                first = item;
            pending << item->childItems();
        }
        return first != nullptr;
    }, kUiMs));
    bool detailShown = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QList<QQuickItem*> pending{first};
        while (!pending.isEmpty() && !detailShown) {
            QQuickItem* item = pending.takeFirst();
            detailShown = item->property("text").toString() == QStringLiteral("640 × 480 · 2 KB");
            pending << item->childItems();
        }
        return detailShown;
    }, kUiMs));
    const int looks = orv::test::callQml(root.get(), "coverLooks").toInt();
    EXPECT_GT(looks, 0);
    EXPECT_LT(looks, 100) << "only the rows shown are described";

    // The chooser opened for rows of another kind and back: each row is
    // described as its own kind is.
    const auto shows = [&](const QString& text) {
        return QTest::qWaitFor([&] {
            QList<QQuickItem*> pending{window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeFirst();
                if (item->isVisible() && item->property("text").toString() == text)
                    return true;
                pending << item->childItems();
            }
            return false;
        }, kUiMs);
    };
    orv::test::callQml(root.get(), "showPlain");
    EXPECT_TRUE(shows(QStringLiteral("plain")));
    orv::test::callQml(root.get(), "show");
    EXPECT_TRUE(shows(QStringLiteral("640 × 480 · 2 KB")));
    EXPECT_TRUE(log.messages().filter(QStringLiteral("qrc:/")).isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(DeskWindow, UploadsPicturesIntoTheChosenFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("harbour.png")), pngBytes(200, 120, Qt::cyan)));
    ASSERT_NE(openDesk(), nullptr);
    click(folderItem(references));
    click(QStringLiteral("deskUploadButton"));
    pickFile(QStringLiteral("deskPictureDialog"), folder.path(), QStringLiteral("harbour.png"));
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QStringLiteral("1 of 1 pictures uploaded.")))
        << text("deskMessage").toStdString();
    // The server has it in References, the store has its bytes, the window
    // shows it.
    int uploaded = 0;
    for (const QJsonValue& each : deskState().value(QStringLiteral("files")).toArray())
        if (each.toObject().value(QStringLiteral("fileName")).toString() == QStringLiteral("图片文件"))
            uploaded = each.toObject().value(QStringLiteral("folderId")).toInt() == references
                           ? each.toObject().value(QStringLiteral("id")).toInt() : -1;
    ASSERT_GT(uploaded, 0);
    ASSERT_TRUE(waitShown(fileItem(uploaded)));
    bool stored = false;
    for (const auto& object : store->stored())
        stored = stored || QImage::fromData(object.bytes).size() == QSize(200, 120);
    EXPECT_TRUE(stored);
    EXPECT_FALSE(shows(QStringLiteral("deskUploadProgress")));
    screenshot(QStringLiteral("desk-uploaded"));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, ServerTroubleIsToldAndNothingIsLost)
{
    ASSERT_NE(openDesk(), nullptr);
    ASSERT_TRUE(waitShown(fileItem(dawn)));
    struct Case {
        const char* name;
        QString path;
        QJsonObject reply; // empty: the server's own refusal
        QString told;
    };
    const std::vector<Case> cases = {
        {"name taken", "/api/cloud/createFolder", {}, "文件夹名称已存在"},
        {"server down", "/api/cloud/createFolder", {{"close", true}}, "Could not reach the server"},
        {"server error", "/api/cloud/createFolder", {{"status", 503}, {"body", "busy"}}, "HTTP 503"},
        {"expired session", "/api/cloud/createFolder",
         {{"json", QJsonObject{{"status", 401}, {"msg", "登录已过期，请重新登录"}, {"data", QJsonValue()}}}},
         "登录已过期，请重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Until the case ends: the client may try a failed call again.
        ASSERT_TRUE(server->clearScripts());
        if (!c.reply.isEmpty())
            ASSERT_TRUE(answer(c.path, c.reply));
        click(QStringLiteral("deskNewFolderButton"));
        answerName(QStringLiteral("Sketches"));
        ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), c.told)) << text("deskMessage").toStdString();
        screenshot(QStringLiteral("desk-error-") + QString::fromLatin1(c.name).replace(' ', '-'));
        // Nothing changed, and the window goes on.
        EXPECT_EQ(folderNames(2), QStringList({"Sketches", "References"}));
        EXPECT_TRUE(shows(fileItem(dawn)));
    }
    // A listing that fails says so instead of showing an empty desk.
    ASSERT_TRUE(server->clearScripts());
    ASSERT_TRUE(answer(QStringLiteral("/api/cloud/getFiles"), {{"close", true}}));
    click(folderItem(sketches));
    ASSERT_TRUE(waitTextHas(QStringLiteral("deskMessage"), QStringLiteral("Could not reach the server")));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, ALongFolderShowsMoreOnAsking)
{
    QJsonArray files;
    for (int i = 0; i < 55; ++i)
        files.append(QJsonObject{{"cate", 2}, {"folder", -1}, {"fileName", QStringLiteral("page-%1.png").arg(i)},
                                 {"fileSize", 100 + i}});
    const QJsonArray made = seedDesk(QJsonObject{{"files", files}}).value(QStringLiteral("files")).toArray();
    ASSERT_EQ(made.size(), 55);
    const int first = made.first().toObject().value(QStringLiteral("id")).toInt();
    const int last = made.last().toObject().value(QStringLiteral("id")).toInt();
    ASSERT_NE(openDesk(), nullptr);
    ASSERT_TRUE(waitShown(fileItem(first)));
    QQuickItem* grid = shown(QStringLiteral("deskFileGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("count").toInt(), 50);
    // The button sits under the last row: the person scrolls down to it.
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    click(QStringLiteral("deskMoreButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->property("count").toInt() == 55; }, kUiMs));
    EXPECT_EQ(server->requests(QStringLiteral("/api/cloud/getFiles")).last().queryValue(QStringLiteral("pageNo")),
              QStringLiteral("2"));
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    EXPECT_TRUE(waitShown(fileItem(last)));
    EXPECT_FALSE(shows(QStringLiteral("deskMoreButton")));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(DeskWindow, SignedOutItSaysWhatToDoAndAsksNothing)
{
    UserHelper::instance()->setIsLogin(false);
    ASSERT_TRUE(server->clearRequests());
    ASSERT_NE(openDesk(), nullptr);
    ASSERT_TRUE(waitShown(QStringLiteral("deskSignedOut")));
    EXPECT_FALSE(shows(QStringLiteral("deskNewFolderButton")));
    screenshot(QStringLiteral("desk-signed-out"));
    EXPECT_TRUE(server->requests(QStringLiteral("/api/cloud/getFiles")).isEmpty());
    EXPECT_TRUE(server->requests(QStringLiteral("/api/cloud/getFolderList")).isEmpty());
    // Signing in fills the desk.
    UserHelper::instance()->setIsLogin(true);
    ASSERT_TRUE(waitShown(fileItem(dawn)));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

} // namespace
