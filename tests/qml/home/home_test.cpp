// The draft box driven as a person drives it: pointer and keys on the live
// main window, the effect checked in the engine's draft store.
#include "home_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QSignalSpy>

namespace {

TEST_F(HomeScreenTest, NewCanvasRenameMoveDeleteRecoverAndDeleteForGood)
{
    ASSERT_TRUE(shownItem(QStringLiteral("emptyState")));
    EXPECT_EQ(coverCount(), 0);
    saveShot(QStringLiteral("empty.png"));

    // A new canvas through the dialog, typed in.
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    typeInto(QStringLiteral("newCanvasTitle"), QStringLiteral("Sky"));
    typeInto(QStringLiteral("newCanvasWidth"), QStringLiteral("800"));
    typeInto(QStringLiteral("newCanvasHeight"), QStringLiteral("600"));
    saveShot(QStringLiteral("new-canvas.png"));
    click(QStringLiteral("newCanvasCreate"));

    // The drawing window opens the new draft and the home steps aside.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    ASSERT_EQ(namesIn(root()), QStringList{QStringLiteral("Sky")});
    DraftModel* sky = root()->getSubDrafts().first();
    EXPECT_EQ(sky->getCanvasWidth(), 800);
    EXPECT_EQ(sky->getCanvasHeight(), 600);
    EXPECT_EQ(openedDrawWindow()->property("draftId").toString(), sky->getId());
    EXPECT_FALSE(m_window->isVisible());

    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1 && coverName(0) == QStringLiteral("Sky"); }, kWaitMs));
    saveShot(QStringLiteral("one-draft.png"));

    // Rename from the cover's menu.
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    waitPopup(QStringLiteral("draftMenu"));
    click(QStringLiteral("menuRename"));
    waitPopup(QStringLiteral("nameDialog"));
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Sea"));
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverName(0) == QStringLiteral("Sea"); }, kWaitMs));
    EXPECT_EQ(namesIn(root()), QStringList{QStringLiteral("Sea")});

    // A new folder, then the draft moved into it.
    click(QStringLiteral("newFolderButton"));
    waitPopup(QStringLiteral("nameDialog"));
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Studies"));
    click(QStringLiteral("nameAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("folderEntry_1")) != nullptr; }, kWaitMs));
    ASSERT_EQ(root()->getSubFolders().size(), 1);
    DraftFolderModel* studies = root()->getSubFolders().first();
    EXPECT_EQ(studies->getName(), QStringLiteral("Studies"));

    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuMove"));
    waitPopup(QStringLiteral("folderPickerDialog"));
    click(QStringLiteral("folderPickerRow_1"));
    click(QStringLiteral("folderPickerAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0; }, kWaitMs));
    EXPECT_TRUE(namesIn(root()).isEmpty());
    EXPECT_EQ(namesIn(studies), QStringList{QStringLiteral("Sea")});

    click(QStringLiteral("folderEntry_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1 && coverName(0) == QStringLiteral("Sea"); }, kWaitMs));

    // To the recycle bin and back.
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuDelete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0; }, kWaitMs));
    EXPECT_TRUE(namesIn(studies).isEmpty());
    EXPECT_EQ(namesIn(bin()), QStringList{QStringLiteral("Sea")});

    click(QStringLiteral("recycleBinEntry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1 && coverName(0) == QStringLiteral("Sea"); }, kWaitMs));
    saveShot(QStringLiteral("recycle-bin.png"));
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuRecover"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0; }, kWaitMs));
    EXPECT_TRUE(namesIn(bin()).isEmpty());
    EXPECT_EQ(namesIn(studies), QStringList{QStringLiteral("Sea")});

    // Deleted for good: only after the person confirms.
    click(QStringLiteral("folderEntry_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    const QString path = studies->getSubDrafts().first()->getPath();
    ASSERT_TRUE(QDir(path).exists());
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuDelete"));
    click(QStringLiteral("recycleBinEntry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuDeleteForever"));
    waitPopup(QStringLiteral("messageDialog"));
    click(QStringLiteral("messageCancel"));
    waitPopup(QStringLiteral("messageDialog"), false);
    EXPECT_EQ(namesIn(bin()), QStringList{QStringLiteral("Sea")});

    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuDeleteForever"));
    click(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0 && namesIn(bin()).isEmpty(); }, kWaitMs));
    EXPECT_FALSE(QDir(path).exists());
    EXPECT_TRUE(namesIn(studies).isEmpty());
    EXPECT_TRUE(screenWarnings().isEmpty()) << screenWarnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HomeScreenTest, SelectionCopiesAndDeletesSeveralAndTheBinEmpties)
{
    for (const char* title : {"One", "Two", "Three"})
        ASSERT_NE(newDraft(QString::fromLatin1(title)), nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 3; }, kWaitMs));

    // Sorted by name the order is known: One, Three, Two.
    click(QStringLiteral("sortBox"));
    QObject* sortBox = item(QStringLiteral("sortBox"));
    // Keys go to the list once it has opened; a key before is the box's.
    QObject* sortList = sortBox->property("popup").value<QObject*>();
    ASSERT_NE(sortList, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sortList->property("opened").toBool(); }, kWaitMs));
    QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return coverName(0) == QStringLiteral("One") && coverName(1) == QStringLiteral("Three")
               && coverName(2) == QStringLiteral("Two");
    }, kWaitMs));

    click(QStringLiteral("selectButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("selectionBar")) != nullptr; }, kWaitMs));
    click(QStringLiteral("draftCover_0"));
    click(QStringLiteral("draftCover_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return item(QStringLiteral("selectionCount"))->property("text").toString().startsWith(QStringLiteral("2"));
    }, kWaitMs));
    EXPECT_EQ(openedDrawWindow(), nullptr) << "a click while selecting must not open the draft";

    click(QStringLiteral("selectionCopy"));
    waitPopup(QStringLiteral("folderPickerDialog"));
    click(QStringLiteral("folderPickerRow_0"));
    saveShot(QStringLiteral("copy-to-folder.png"));
    click(QStringLiteral("folderPickerAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 5; }, kWaitMs));
    QStringList names = namesIn(root());
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names.filter(QStringLiteral("One")).size(), 2);
    EXPECT_EQ(names.filter(QStringLiteral("Two")).size(), 2);
    EXPECT_EQ(names.filter(QStringLiteral("Three")).size(), 1);

    click(QStringLiteral("selectButton"));
    click(QStringLiteral("selectAllButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return item(QStringLiteral("selectionCount"))->property("text").toString().startsWith(QStringLiteral("5"));
    }, kWaitMs)) << item(QStringLiteral("selectionCount"))->property("text").toString().toStdString();
    saveShot(QStringLiteral("select-all.png"));
    click(QStringLiteral("selectionDelete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0; }, kWaitMs));
    EXPECT_TRUE(namesIn(root()).isEmpty());
    EXPECT_EQ(namesIn(bin()).size(), 5);

    click(QStringLiteral("recycleBinEntry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 5; }, kWaitMs));
    click(QStringLiteral("emptyRecycleBinButton"));
    click(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 0 && namesIn(bin()).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(shownItem(QStringLiteral("emptyState")));
    EXPECT_TRUE(screenWarnings().isEmpty()) << screenWarnings().join(QLatin1Char('\n')).toStdString();
}

// Drafts made at one moment, as a copy that keeps its source's making time,
// list newest first in one order, by name: the draft before its copy.
TEST_F(HomeScreenTest, DraftsMadeAtOneMomentListByName)
{
    QList<DraftModel*> made;
    for (const char* title : {"Twin-副本", "Twin", "Older"})
        made << newDraft(QString::fromUtf8(title));
    for (DraftModel* draft : made)
        ASSERT_NE(draft, nullptr);
    const auto madeAt = [](DraftModel* draft, const char* ms) {
        auto* entity = dynamic_cast<DraftEntity*>(draft->getInternalDraft());
        ASSERT_NE(entity, nullptr);
        entity->editInfo([ms](ExportDraftInfo& info) { info.set_createtime(ms); });
    };
    madeAt(made[0], "1800000000000");
    madeAt(made[1], "1800000000000");
    madeAt(made[2], "1700000000000");
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 3; }, kWaitMs));
    const auto shown = [&] { return QStringList{coverName(0), coverName(1), coverName(2)}; };
    const QStringList expected{QStringLiteral("Twin"), QStringLiteral("Twin-副本"), QStringLiteral("Older")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, kWaitMs)) << shown().join(' ').toStdString();
}

// The settings' store of canvas templates as the dialog reaches it: one text.
const QByteArray kTemplateStore = R"(
    import QtQuick
    QtObject {
        property string kept: ""
        function getCanvasTemplate() { return kept }
        function saveCanvasTemplate(text) { kept = text }
    }
)";

// The person keeps sizes of their own: offered at the next opening, newest
// first, applied with their unit and resolution, and forgotten on request.
TEST_F(HomeScreenTest, NewCanvasDialogKeepsThePersonsOwnSizesAsTemplates)
{
    QString errors;
    std::unique_ptr<QObject> store = orv::test::createQml(*m_engine, kTemplateStore, &errors);
    ASSERT_TRUE(store) << errors.toStdString();
    // A damaged entry among them is left out.
    store->setProperty("kept", QStringLiteral(R"([{"unit":0,"width":640,"height":480,"ppi":72},{"unit":9}])"));
    const QVariant kept = m_engine->rootContext()->contextProperty(QStringLiteral("SettingsHelper"));
    m_engine->rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), store.get());
    const auto stored = [&] { return QJsonDocument::fromJson(store->property("kept").toString().toUtf8()).array(); };

    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    QObject* dialog = m_window->findChild<QObject*>(QStringLiteral("newCanvasDialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("newCanvasTemplate_0")) != nullptr; }, kWaitMs));
    EXPECT_EQ(item(QStringLiteral("newCanvasTemplate_0"))->property("text").toString(), QStringLiteral("640 × 480 px"));
    EXPECT_EQ(shownItem(QStringLiteral("newCanvasTemplate_1")), nullptr);

    typeInto(QStringLiteral("newCanvasWidth"), QStringLiteral("1000"));
    typeInto(QStringLiteral("newCanvasHeight"), QStringLiteral("700"));
    click(QStringLiteral("newCanvasKeepTemplate"));
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[0].toObject(), (QJsonObject{{"unit", 0}, {"width", 1000}, {"height", 700}, {"ppi", 300}}));
    // A5 at 150 ppi, kept in millimetres; the same size again stays one entry.
    click(QStringLiteral("newCanvasPreset_4"));
    typeInto(QStringLiteral("newCanvasPpi"), QStringLiteral("150"));
    click(QStringLiteral("newCanvasKeepTemplate"));
    click(QStringLiteral("newCanvasKeepTemplate"));
    ASSERT_EQ(stored().size(), 3);
    EXPECT_EQ(stored()[0].toObject(), (QJsonObject{{"unit", 1}, {"width", 148}, {"height", 210}, {"ppi", 150}}));
    saveShot(QStringLiteral("new-canvas-templates.png"));

    click(QStringLiteral("newCanvasCancel"));
    waitPopup(QStringLiteral("newCanvasDialog"), false);
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("newCanvasTemplate_2")) != nullptr; }, kWaitMs));
    EXPECT_EQ(item(QStringLiteral("newCanvasTemplate_0"))->property("text").toString(),
              QStringLiteral("148 × 210 mm, 150 ppi"));
    // Opened at 300 ppi, the kept millimetres come back with their own resolution.
    typeInto(QStringLiteral("newCanvasPpi"), QStringLiteral("300"));
    click(QStringLiteral("newCanvasTemplate_0"));
    EXPECT_EQ(dialog->property("ppi").toInt(), 150);
    EXPECT_EQ(dialog->property("pixelWidth").toInt(), 874);
    EXPECT_EQ(dialog->property("pixelHeight").toInt(), 1240);
    click(QStringLiteral("newCanvasTemplate_1"));
    EXPECT_EQ(dialog->property("pixelWidth").toInt(), 1000);
    EXPECT_EQ(dialog->property("pixelHeight").toInt(), 700);
    EXPECT_EQ(item(QStringLiteral("newCanvasWidth"))->property("text").toString(), QStringLiteral("1000"));

    click(QStringLiteral("newCanvasTemplateRemove_0"));
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[0].toObject().value("width").toInt(), 1000);
    click(QStringLiteral("newCanvasCancel"));
    waitPopup(QStringLiteral("newCanvasDialog"), false);
    m_engine->rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), kept);
}

TEST_F(HomeScreenTest, NewCanvasDialogKeepsToTheLimitsAndConvertsUnits)
{
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    QObject* dialog = m_window->findChild<QObject*>(QStringLiteral("newCanvasDialog"));
    const int maxSide = dialog->property("maxSide").toInt();
    ASSERT_GE(maxSide, 16);

    struct Case {
        QString width;
        QString height;
        bool creatable;
    };
    const Case cases[] = {
        {QStringLiteral("15"), QStringLiteral("600"), false},
        {QStringLiteral("16"), QStringLiteral("16"), true},
        {QString::number(maxSide), QStringLiteral("600"), true},
        {QString::number(maxSide + 1), QStringLiteral("600"), false},
        {QStringLiteral("600"), QString::number(maxSide + 1), false},
        {QStringLiteral("600"), QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        typeInto(QStringLiteral("newCanvasWidth"), c.width);
        typeInto(QStringLiteral("newCanvasHeight"), c.height);
        EXPECT_EQ(item(QStringLiteral("newCanvasCreate"))->isEnabled(), c.creatable)
            << c.width.toStdString() << " x " << c.height.toStdString();
    }

    // A paper size in millimetres becomes pixels at the chosen resolution.
    click(QStringLiteral("newCanvasPreset_3"));
    EXPECT_EQ(dialog->property("pixelWidth").toInt(), 2480);
    EXPECT_EQ(dialog->property("pixelHeight").toInt(), 3508);
    typeInto(QStringLiteral("newCanvasPpi"), QStringLiteral("5"));
    EXPECT_FALSE(item(QStringLiteral("newCanvasCreate"))->isEnabled());
    typeInto(QStringLiteral("newCanvasPpi"), QStringLiteral("150"));
    EXPECT_EQ(dialog->property("pixelWidth").toInt(), 1240);
    EXPECT_EQ(dialog->property("pixelHeight").toInt(), 1754);

    click(QStringLiteral("newCanvasCreate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    ASSERT_EQ(root()->getSubDrafts().size(), 1);
    DraftModel* draft = root()->getSubDrafts().first();
    EXPECT_EQ(draft->getCanvasWidth(), 1240);
    EXPECT_EQ(draft->getCanvasHeight(), 1754);
    EXPECT_EQ(draft->getPpi(), 150);
    EXPECT_EQ(draft->getName(), QStringLiteral("未命名画布"));
}

TEST_F(HomeScreenTest, DraftThatCannotBeOpenedShowsAMessageAndHomeStaysUsable)
{
    DraftModel* broken = newDraft(QStringLiteral("Broken"));
    ASSERT_NE(broken, nullptr);
    // A cover that is not a picture, and the draft's record gone from disk.
    QFile cover(broken->getCoverPath());
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write("not a picture");
    cover.close();
    ASSERT_TRUE(QFile::remove(broken->getPath() + QStringLiteral("/info")));
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));

    click(QStringLiteral("draftCover_0"));
    waitPopup(QStringLiteral("messageDialog"));
    EXPECT_TRUE(messageText().contains(QStringLiteral("Broken"))) << messageText().toStdString();
    EXPECT_EQ(openedDrawWindow(), nullptr);
    EXPECT_TRUE(m_window->isVisible());
    click(QStringLiteral("messageOk"));
    waitPopup(QStringLiteral("messageDialog"), false);

    // Still usable: a new canvas opens.
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    click(QStringLiteral("newCanvasCreate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    EXPECT_EQ(root()->getSubDrafts().size(), 2);
}

TEST_F(HomeScreenTest, ImportMakesDraftsFromPicturesAndPackagesAndRefusesJunk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("red sun.png"));
    QImage red(64, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    QFile junkFile(junk);
    ASSERT_TRUE(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("definitely not a png");
    junkFile.close();

    // Junk is refused with a message and leaves the store alone.
    importFiles(QUrl::fromLocalFile(junk));
    waitPopup(QStringLiteral("messageDialog"));
    EXPECT_TRUE(messageText().contains(QStringLiteral("junk.png")));
    click(QStringLiteral("messageOk"));
    EXPECT_TRUE(root()->getSubDrafts().isEmpty());

    // A picture becomes a draft named after it, opened at once.
    importFiles(QUrl::fromLocalFile(picture));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    ASSERT_EQ(namesIn(root()), QStringList{QStringLiteral("red sun")});
    EXPECT_EQ(openedDrawWindow()->property("draftId").toString(), root()->getSubDrafts().first()->getId());
    returnHome();

    // A draft package: progress while it runs, the drafts after.
    DraftModel* packed = newDraftWithFile(QStringLiteral("Packed"));
    ASSERT_NE(packed, nullptr);
    const QString package = dir.filePath(QStringLiteral("drafts.orv"));
    ASSERT_TRUE(store->exportDrafts({packed}, package));
    importFiles(QUrl::fromLocalFile(package));
    EXPECT_TRUE(m_home->property("busy").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return namesIn(root()).count(QStringLiteral("Packed")) == 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_home->property("busy").toBool() && coverCount() == 3; }, kWaitMs));

    // A package that is not one: a message, nothing added.
    const QString junkPackage = dir.filePath(QStringLiteral("junk.orv"));
    ASSERT_TRUE(QFile::copy(junk, junkPackage));
    importFiles(QUrl::fromLocalFile(junkPackage));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_home->property("busy").toBool() && popupOpen(QStringLiteral("messageDialog")); }, kWaitMs));
    EXPECT_FALSE(messageText().isEmpty());
    EXPECT_EQ(root()->getSubDrafts().size(), 3);
}

// A PSD becomes a new draft made from that file, opened at once; reading
// its layers is the engine's part of the opening.
TEST_F(HomeScreenTest, ImportMakesADraftFromAPsdAndOpensIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString psd = dir.filePath(QStringLiteral("layered.psd"));
    QFile file(psd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("8BPS\0\1", 6) + QByteArray(20, '\0'));
    file.close();

    importFiles(QUrl::fromLocalFile(psd));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    ASSERT_EQ(namesIn(root()), QStringList{QStringLiteral("layered")});
    const QString id = root()->getSubDrafts().first()->getId();
    EXPECT_EQ(openedDrawWindow()->property("draftId").toString(), id);
    auto* entity = dynamic_cast<DraftEntity*>(::DraftManager::getInstance()->getDraftById(id));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->createFromPsdPath, psd);
    EXPECT_TRUE(entity->createFromImagePath.isEmpty());
    returnHome();

    // A PSD that is not there is refused with a message.
    importFiles(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.psd"))));
    waitPopup(QStringLiteral("messageDialog"));
    EXPECT_TRUE(messageText().contains(QStringLiteral("gone.psd")));
    click(QStringLiteral("messageOk"));
    EXPECT_EQ(root()->getSubDrafts().size(), 1);
}

TEST_F(HomeScreenTest, FoldersNestRenameMoveAndGoToTheBinAndBack)
{
    auto folderNamed = [&](const QString& name) -> DraftFolderModel* {
        for (DraftFolderModel* folder : store->getAllDraftFolderModels())
            if (folder->getName() == name)
                return folder;
        return nullptr;
    };
    auto nameAndAccept = [&](const QString& name) {
        waitPopup(QStringLiteral("nameDialog"));
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(name);
        click(QStringLiteral("nameAccept"));
        waitPopup(QStringLiteral("nameDialog"), false);
    };

    // A folder at the top, and one inside it.
    click(QStringLiteral("folderEntry_0"), Qt::RightButton);
    click(QStringLiteral("folderMenuNew"));
    nameAndAccept(QStringLiteral("Outer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNamed(QStringLiteral("Outer")) != nullptr; }, kWaitMs));
    click(QStringLiteral("folderEntry_1"), Qt::RightButton);
    click(QStringLiteral("folderMenuNew"));
    nameAndAccept(QStringLiteral("Inner"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNamed(QStringLiteral("Inner")) != nullptr; }, kWaitMs));
    DraftFolderModel* outer = folderNamed(QStringLiteral("Outer"));
    EXPECT_EQ(folderNamed(QStringLiteral("Inner"))->getParentId(), outer->getId());

    // Renamed, then moved up beside its old parent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("folderEntry_2")) != nullptr; }, kWaitMs));
    click(QStringLiteral("folderEntry_2"), Qt::RightButton);
    click(QStringLiteral("folderMenuRename"));
    nameAndAccept(QStringLiteral("Loose"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNamed(QStringLiteral("Loose")) != nullptr; }, kWaitMs));
    EXPECT_EQ(folderNamed(QStringLiteral("Inner")), nullptr);

    click(QStringLiteral("folderEntry_2"), Qt::RightButton);
    click(QStringLiteral("folderMenuMove"));
    waitPopup(QStringLiteral("folderPickerDialog"));
    // Its own parent and itself cannot take it; the top can.
    click(QStringLiteral("folderPickerRow_1"));
    EXPECT_FALSE(item(QStringLiteral("folderPickerAccept"))->isEnabled());
    click(QStringLiteral("folderPickerRow_0"));
    click(QStringLiteral("folderPickerAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        DraftFolderModel* loose = folderNamed(QStringLiteral("Loose"));
        return loose && loose->getParentId() == root()->getId();
    }, kWaitMs));

    // A folder with a draft goes to the bin after the person confirms, and
    // comes back with it.
    ASSERT_NE(newDraft(QStringLiteral("Kept"), outer), nullptr);
    returnHome();
    int outerRow = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int row = 1; row < 3; ++row) {
            QQuickItem* entry = item(QStringLiteral("folderEntry_%1").arg(row));
            if (entry && entry->property("label").toString() == QStringLiteral("Outer"))
                outerRow = row;
        }
        return outerRow > 0;
    }, kWaitMs));
    click(QStringLiteral("folderEntry_%1").arg(outerRow), Qt::RightButton);
    click(QStringLiteral("folderMenuDelete"));
    click(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNamed(QStringLiteral("Outer")) == nullptr; }, kWaitMs));

    click(QStringLiteral("recycleBinEntry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() >= 1 && coverName(0) == QStringLiteral("Outer"); }, kWaitMs));
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuRecover"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderNamed(QStringLiteral("Outer")) != nullptr; }, kWaitMs));
    EXPECT_EQ(namesIn(folderNamed(QStringLiteral("Outer"))), QStringList{QStringLiteral("Kept")});
    EXPECT_TRUE(screenWarnings().isEmpty()) << screenWarnings().join(QLatin1Char('\n')).toStdString();
}

// The home opens at the run's scale (100 %, and 200 % in a run of its own)
// with its folder column, top bar and covers, and its new-canvas dialog
// opens over it, without a QML warning, binding loop or missing file.
TEST_F(HomeScreenTest, OpensWithoutAQmlProblemAtTheRunsScale)
{
    const QString wanted = qEnvironmentVariable("ORV_TEST_SCALE_FACTOR");
    if (!wanted.isEmpty())
        EXPECT_DOUBLE_EQ(m_window->devicePixelRatio(), wanted.toDouble());
    ASSERT_NE(newDraft(QStringLiteral("Scaled")), nullptr);
    orv::test::callQml(m_home, "refresh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    for (const char* name : {"folderTree", "newFolderButton", "recycleBinEntry", "newCanvasButton", "importButton",
                             "settingsButton", "draftCover_0"})
        EXPECT_NE(shownItem(QString::fromLatin1(name)), nullptr) << name;
    const int scale = qRound(m_window->devicePixelRatio() * 100);
    saveShot(QStringLiteral("home-at-%1.png").arg(scale));
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    saveShot(QStringLiteral("new-canvas-at-%1.png").arg(scale));
    QTest::keyClick(m_window, Qt::Key_Escape);
    waitPopup(QStringLiteral("newCanvasDialog"), false);
    QStringList problems = screenWarnings();
    problems << m_log->messages().filter(QStringLiteral("Binding loop"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HomeScreenTest, CoverShowsTheDraftsPicture)
{
    DraftModel* draft = newDraft(QStringLiteral("Red"));
    ASSERT_NE(draft, nullptr);
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(red.save(draft->getCoverPath(), "PNG"));
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));

    QQuickItem* tile = item(QStringLiteral("draftCover_0"));
    auto* cover = tile->findChild<QQuickItem*>(QStringLiteral("coverImage"));
    ASSERT_NE(cover, nullptr);
    // Image.Ready
    ASSERT_TRUE(QTest::qWaitFor([&] { return cover->property("status").toInt() == 1; }, kWaitMs));
    const QSizeF painted(cover->property("paintedWidth").toReal(), cover->property("paintedHeight").toReal());
    EXPECT_NEAR(painted.width() / painted.height(), 2.0, 0.05) << "the cover keeps its shape";

    const QPointF middle = cover->mapToScene(QPointF(cover->width() / 2, cover->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = m_window->grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        const QColor seen = shot.pixelColor((middle * ratio).toPoint());
        return qAbs(seen.red() - 220) < 12 && seen.green() < 40 && seen.blue() < 40;
    }, kWaitMs));
}

// A touch held on a cover asks for its menu; a mouse press held as long is
// still a click, as a click a busy program takes late is: a mouse has its
// right button for the menu.
TEST_F(HomeScreenTest, AHeldTouchShowsTheDraftMenuAndAHeldMousePressOpensTheDraft)
{
    ASSERT_NE(newDraftWithFile(QStringLiteral("Held")), nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    QQuickItem* tile = item(QStringLiteral("draftCover_0"));
    ASSERT_NE(tile, nullptr);
    QQuickItem* area = nullptr;
    for (QQuickItem* child : tile->findChildren<QQuickItem*>())
        if (child->metaObject()->indexOfSignal("pressAndHold(QQuickMouseEvent*)") >= 0)
            area = child;
    ASSERT_NE(area, nullptr);
    QSignalSpy held(area, SIGNAL(pressAndHold(QQuickMouseEvent*)));
    tile->ensurePolished();
    const QPoint middle = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();

    static QPointingDevice* const touch = QTest::createTouchDevice();
    QTest::touchEvent(m_window, touch).press(0, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() == 1; }, kWaitMs));
    QTest::touchEvent(m_window, touch).release(0, middle);
    waitPopup(QStringLiteral("draftMenu"));
    EXPECT_EQ(openedDrawWindow(), nullptr);
    QTest::keyClick(m_window, Qt::Key_Escape);
    waitPopup(QStringLiteral("draftMenu"), false);

    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() == 2; }, kWaitMs));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    EXPECT_FALSE(popupOpen(QStringLiteral("draftMenu")));
}

// The draft menu writes a draft package where the person chooses it, in the
// program's own save dialog, and makes a rescued copy of a draft's layers.
TEST_F(HomeScreenTest, DraftMenuExportsAPackageAndRescuesACopy)
{
    DraftModel* draft = newDraftWithFile(QStringLiteral("Harbour"));
    ASSERT_NE(draft, nullptr);
    ASSERT_TRUE(QDir().mkpath(draft->getPath() + QStringLiteral("/layers")));
    QFile layer(draft->getPath() + QStringLiteral("/layers/a"));
    ASSERT_TRUE(layer.open(QIODevice::WriteOnly));
    layer.write(QByteArray(64, 'l'));
    layer.close();
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuExport"));
    waitPopup(QStringLiteral("exportPackageDialog"));
    QObject* dialog = m_window->findChild<QObject*>(QStringLiteral("exportPackageDialog"));
    ASSERT_NE(dialog, nullptr);
    // A save dialog in the program's colours, named after the draft.
    EXPECT_EQ(item(QStringLiteral("fileDialogName"))->property("text").toString(), QStringLiteral("Harbour.orv"));
    EXPECT_EQ(item(QStringLiteral("fileDialogAccept"))->property("text").toString(), QStringLiteral("Export"));
    auto* background = dialog->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    const QColor surface = orv::test::callQml(m_driver.get(), "surfaceColour").value<QColor>();
    const QPointF corner = background->mapToScene(QPointF(background->width() - 6, background->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = m_window->grabWindow();
        const QColor seen = shot.pixelColor((corner * shot.devicePixelRatio()).toPoint());
        return qAbs(seen.red() - surface.red()) < 8 && qAbs(seen.green() - surface.green()) < 8
            && qAbs(seen.blue() - surface.blue()) < 8;
    }, kWaitMs)) << surface.name().toStdString();
    saveShot(QStringLiteral("export-package-dialog.png"));

    // The person is in the folder of their choice and names the package.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
    typeInto(QStringLiteral("fileDialogName"), QStringLiteral("harbour-pack"));
    click(QStringLiteral("fileDialogAccept"));
    const QString package = dir.filePath(QStringLiteral("harbour-pack.orv"));
    // The home says where the package went, by name and folder.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !m_home->property("busy").toBool() && item(QStringLiteral("exportNotice"))->isVisible();
    }, kWaitMs));
    const QString said = item(QStringLiteral("exportNoticeText"))->property("text").toString();
    EXPECT_TRUE(said.contains(QStringLiteral("harbour-pack.orv")) && said.contains(QDir::toNativeSeparators(dir.path())))
        << said.toStdString();
    EXPECT_FALSE(popupOpen(QStringLiteral("messageDialog")));
    ASSERT_TRUE(QFile::exists(package));

    // A rescued copy joins the drafts; the draft itself stays.
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    click(QStringLiteral("menuRescue"));
    waitPopup(QStringLiteral("messageDialog"));
    click(QStringLiteral("messageAccept"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 2; }, kWaitMs));
    EXPECT_EQ(root()->getSubDrafts().size(), 2);
    EXPECT_TRUE(QFile::exists(draft->getPath() + QStringLiteral("/layers/a")));
    waitPopup(QStringLiteral("messageDialog"));
    click(QStringLiteral("messageOk"));
    waitPopup(QStringLiteral("messageDialog"), false);

    // The package holds the draft.
    const QList<QVariant> report = store->importOrvFile(package, nullptr);
    EXPECT_EQ(report.value(0).value<QList<DraftModel*>>().size(), 1);
    EXPECT_TRUE(report.value(1).toString().isEmpty()) << report.value(1).toString().toStdString();
}

// Saving over a file that is there asks first: "Cancel" writes nothing and
// leaves the dialog for another name, "Replace" writes the package there.
TEST_F(HomeScreenTest, ThePackageSaveDialogAsksBeforeReplacingAFile)
{
    DraftModel* draft = newDraftWithFile(QStringLiteral("Harbour"));
    ASSERT_NE(draft, nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("harbour-pack.orv"));
    const QByteArray old("an older file of this name");
    QFile existing(package);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(old);
    existing.close();
    const auto contents = [&] {
        QFile f(package);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QObject* dialog = m_window->findChild<QObject*>(QStringLiteral("exportPackageDialog"));
    ASSERT_NE(dialog, nullptr);
    // The question is shown when its text is.
    const auto asked = [&] { return shownItem(QStringLiteral("fileDialogReplaceText")) != nullptr; };
    const auto askToReplace = [&] {
        click(QStringLiteral("draftCover_0"), Qt::RightButton);
        click(QStringLiteral("menuExport"));
        waitPopup(QStringLiteral("exportPackageDialog"));
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
        typeInto(QStringLiteral("fileDialogName"), QStringLiteral("harbour-pack"));
        click(QStringLiteral("fileDialogAccept"));
        ASSERT_TRUE(QTest::qWaitFor(asked, kWaitMs));
        EXPECT_TRUE(shownItem(QStringLiteral("fileDialogReplaceText"))->property("text").toString().contains(
            QStringLiteral("harbour-pack.orv")));
    };

    ASSERT_NO_FATAL_FAILURE(askToReplace());
    click(QStringLiteral("fileDialogReplaceCancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked(); }, kWaitMs));
    // The save dialog stays for another choice; nothing was started.
    EXPECT_TRUE(popupOpen(QStringLiteral("exportPackageDialog")));
    EXPECT_FALSE(m_home->property("busy").toBool());
    click(QStringLiteral("fileDialogCancel"));
    waitPopup(QStringLiteral("exportPackageDialog"), false);
    EXPECT_FALSE(m_home->property("busy").toBool());
    EXPECT_FALSE(popupOpen(QStringLiteral("messageDialog")));
    EXPECT_EQ(contents(), old);

    ASSERT_NO_FATAL_FAILURE(askToReplace());
    click(QStringLiteral("fileDialogReplaceAccept"));
    waitPopup(QStringLiteral("exportPackageDialog"), false);
    // Written over the old one, and said so again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !m_home->property("busy").toBool() && item(QStringLiteral("exportNotice"))->isVisible();
    }, kWaitMs));
    EXPECT_NE(contents(), old);
    const QList<QVariant> report = store->importOrvFile(package, nullptr);
    EXPECT_EQ(report.value(0).value<QList<DraftModel*>>().size(), 1);
    EXPECT_TRUE(report.value(1).toString().isEmpty()) << report.value(1).toString().toStdString();
}

} // namespace

TEST_F(HomeScreenTest, ImportingAPsdMakesADraftNamedAfterItAndOpensIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The drawing screen reads the PSD when the draft opens; the home only
    // makes the draft, so a header is all the file needs here.
    const QString psd = dir.filePath(QStringLiteral("poster.final.psd"));
    QFile file(psd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("38425053000100000000000000040000001000000014000800030000000000000000"));
    file.close();

    importFiles(QUrl::fromLocalFile(psd));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    EXPECT_FALSE(popupOpen(QStringLiteral("messageDialog"))) << messageText().toStdString();
    ASSERT_EQ(namesIn(root()), QStringList{QStringLiteral("poster.final")});
    EXPECT_EQ(openedDrawWindow()->property("draftId").toString(), root()->getSubDrafts().first()->getId());
}

namespace {

// The animation choice of the new-canvas dialog makes an animation draft
// with the frame rate and length chosen; the next plain canvas is still.
TEST_F(HomeScreenTest, TheAnimationChoiceMakesAnAnimationDraft)
{
    QObject* params = m_window->findChild<QObject*>(QStringLiteral("newDraftParams"));
    ASSERT_NE(params, nullptr);
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    EXPECT_EQ(shownItem(QStringLiteral("newCanvasFrameRate")), nullptr);
    click(QStringLiteral("newCanvasAnimation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(QStringLiteral("newCanvasFrameRate")) != nullptr; }, kWaitMs));
    // Twelve frames a second up to fourteen by the arrow key, as a hand does.
    QQuickItem* rate = shownItem(QStringLiteral("newCanvasFrameRate"));
    EXPECT_EQ(rate->property("value").toInt(), 12);
    click(QStringLiteral("newCanvasFrameRate"));
    QTest::keyClick(m_window, Qt::Key_Up);
    QTest::keyClick(m_window, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->property("value").toInt() == 14; }, kWaitMs));
    saveShot(QStringLiteral("new-canvas-animation.png"));
    click(QStringLiteral("newCanvasCreate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
    EXPECT_TRUE(params->property("isAnimDraft").toBool());
    EXPECT_EQ(params->property("animFrameRate").toInt(), 14);
    EXPECT_FLOAT_EQ(params->property("animTimeSec").toFloat(), 10.0f);
    EXPECT_EQ(root()->getSubDrafts().size(), 1);

    returnHome();
    click(QStringLiteral("newCanvasButton"));
    waitPopup(QStringLiteral("newCanvasDialog"));
    // The dialog opens without the choice of last time.
    EXPECT_EQ(shownItem(QStringLiteral("newCanvasFrameRate")), nullptr);
    click(QStringLiteral("newCanvasCreate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root()->getSubDrafts().size() == 2; }, kWaitMs));
    EXPECT_FALSE(params->property("isAnimDraft").toBool());
}

// A draft the signed-in user has only in the cloud shows beside the local
// one, with its title and the cover the cover cache holds for its version.
TEST_F(HomeScreenTest, CloudDraftOfTheSignedInUserShowsBesideLocalOnes)
{
    ASSERT_NE(newDraft(QStringLiteral("Local")), nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));

    constexpr int kUser = 4321;
    const QString cloudId = QStringLiteral("cloud-draft-home-1");
    auto* record = new orv::app::CloudDraft();
    record->setDraftId(cloudId);
    record->setUserId(kUser);
    record->setTitle(QStringLiteral("云端草稿"));
    record->setParentId(QString());
    record->setVersion(3);
    record->setCover(QStringLiteral("draft/2026/cover.png"));
    record->setWidth(64);
    record->setHeight(32);
    record->setModifyTime(QDateTime::currentMSecsSinceEpoch() + 3600000);
    ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({record}));
    delete record;
    // Another user's draft stays out.
    auto* foreign = new orv::app::CloudDraft();
    foreign->setDraftId(QStringLiteral("cloud-draft-home-foreign"));
    foreign->setUserId(kUser + 1);
    foreign->setTitle(QStringLiteral("foreign"));
    ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({foreign}));
    delete foreign;

    // The full-size cover of that version is already cached on disk.
    QImage green(64, 32, QImage::Format_RGB32);
    green.fill(QColor(20, 200, 40));
    ASSERT_TRUE(orv::app::DraftCoverCache::instance()->saveOriginal(cloudId, QStringLiteral("3"), green));

    // Signing in brings the user's cloud drafts to the list.
    const auto savedUser = orv::app::DraftFolderModel::signedInUserId();
    orv::app::DraftFolderModel::signedInUserId() = [] { return kUser; };
    struct Restore {
        std::function<int()> user;
        ~Restore()
        {
            orv::app::DraftFolderModel::signedInUserId() = user;
            UserHelper::instance()->setIsLogin(false);
            orv::app::CloudDraftImplManager::instance()->reloadCloudRecords();
        }
    } restore{savedUser};
    UserHelper::instance()->setIsLogin(true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 2; }, kWaitMs))
        << screenWarnings().join(QLatin1Char('\n')).toStdString();
    // Newest first: the cloud draft was changed last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverName(0) == QStringLiteral("云端草稿"); }, kWaitMs));
    EXPECT_EQ(coverName(1), QStringLiteral("Local"));

    // The list is read again when the cloud's answer comes (here: that the
    // server cannot be reached), which makes new tiles: the cover is looked
    // up afresh each time.
    const auto coverImage = [&]() -> QQuickItem* {
        QQuickItem* tile = item(QStringLiteral("draftCover_0"));
        return tile ? tile->findChild<QQuickItem*>(QStringLiteral("coverImage")) : nullptr;
    };
    ASSERT_NE(coverImage(), nullptr);
    // QML writes the provider's name in lower case.
    const QString source = coverImage()->property("source").toString();
    EXPECT_TRUE(source.startsWith(QStringLiteral("image://draftcoverimage/"), Qt::CaseInsensitive))
        << source.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QQuickItem* cover = coverImage();
            return cover && cover->property("status").toInt() == 1;
        },
        kWaitMs))
        << source.toStdString();
    QQuickItem* cover = coverImage();
    const QPointF middle = cover->mapToScene(QPointF(cover->width() / 2, cover->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = m_window->grabWindow();
        const QColor seen = shot.pixelColor((middle * shot.devicePixelRatio()).toPoint());
        return seen.green() > 160 && seen.red() < 60 && seen.blue() < 80;
    }, kWaitMs));
    saveShot(QStringLiteral("cloud-draft.png"));

    // It never reached the server, so opening it says so instead of
    // asking for a download.
    click(QStringLiteral("draftCover_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageText().contains(QStringLiteral("云端草稿")); }, kWaitMs));
    EXPECT_EQ(openedDrawWindow(), nullptr);
}

} // namespace

#include <EngineServices.h>

#include <lcms2.h>

namespace {

// A display profile with Display P3's primaries and sRGB's curve, as a
// wide-gamut monitor publishes it.
QString writeWideGamutProfile(const QString& path)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    const bool saved = profile && cmsSaveProfileToFile(profile, QFile::encodeName(path).constData());
    if (profile)
        cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return saved ? path : QString();
}

// A new canvas is made in the colour space its display shows: Display P3
// where the window's display profile is wide, sRGB elsewhere.
TEST_F(HomeScreenTest, ANewCanvasTakesTheColourSpaceOfTheDisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wide = writeWideGamutProfile(dir.filePath(QStringLiteral("wide.icc")));
    ASSERT_FALSE(wide.isEmpty());
    const auto& install = engineServices().updateSurfaceProfile;
    ASSERT_TRUE(bool(install));
    struct Case {
        const char* display;
        QString profile;
        bool wideGamut;
        QString expected;
    };
    // An empty path is a display without a profile: the built-in sRGB.
    const Case cases[] = {
        {"wide gamut", wide, true, QStringLiteral("Display P3")},
        {"no profile", QString(), false, QStringLiteral("sRGB_IEC61966-2-1")},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        install(c.profile, c.wideGamut);
        click(QStringLiteral("newCanvasButton"));
        waitPopup(QStringLiteral("newCanvasDialog"));
        click(QStringLiteral("newCanvasCreate"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedDrawWindow() != nullptr; }, kWaitMs));
        ++made;
        ASSERT_EQ(root()->getSubDrafts().size(), made);
        QStringList spaces;
        for (DraftModel* draft : root()->getSubDrafts())
            spaces << draft->getColorSpace();
        EXPECT_TRUE(spaces.contains(c.expected)) << spaces.join(QStringLiteral(", ")).toStdString();
        returnHome();
        ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == made; }, kWaitMs));
    }
    install(QString(), false);
}

} // namespace

#include "helper/AppInfo.h"

#include <QGuiApplication>

namespace {

// A shown top-level window with that title, or null.
QQuickWindow* shownWindowTitled(const QString& title)
{
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->isVisible() && each->title() == title)
            return qobject_cast<QQuickWindow*>(each);
    return nullptr;
}

int shownWindowsTitled(const QString& title)
{
    int count = 0;
    for (QWindow* each : QGuiApplication::topLevelWindows())
        count += each->isVisible() && each->title() == title ? 1 : 0;
    return count;
}

// The top bar's market and cloud desk buttons open their windows once.
TEST_F(HomeScreenTest, TopBarOpensTheMarketTheCloudDeskAndTheClassroomOnce)
{
    // No server answers here: the market says so instead of hanging.
    const QString oldBase = AppInfo::instance()->baseUrl();
    AppInfo::instance()->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    struct Restore {
        QString base;
        ~Restore() { AppInfo::instance()->setBaseUrl(base); }
    } restore{oldBase};
    QVariantMap routes;
    routes.insert(QStringLiteral("/"), QStringLiteral("qrc:/main.qml"));
    routes.insert(QStringLiteral("/product/home"), QStringLiteral("qrc:/window/ProductDetailWindow.qml"));
    orv::test::callQml(m_driver.get(), "setRoutes", {routes});

    click(QStringLiteral("marketButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Market")) != nullptr; }, kWaitMs));
    click(QStringLiteral("cloudDeskButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Cloud desk")) != nullptr; }, kWaitMs));
    click(QStringLiteral("marketButton"));
    click(QStringLiteral("cloudDeskButton"));
    EXPECT_EQ(shownWindowsTitled(QStringLiteral("Market")), 1);
    EXPECT_EQ(shownWindowsTitled(QStringLiteral("Cloud desk")), 1);
    // Closing the desk lets it go; the button opens a fresh one.
    shownWindowTitled(QStringLiteral("Cloud desk"))->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Cloud desk")) == nullptr; }, kWaitMs));
    click(QStringLiteral("cloudDeskButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Cloud desk")) != nullptr; }, kWaitMs));
    shownWindowTitled(QStringLiteral("Cloud desk"))->close();

    click(QStringLiteral("classroomButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Classroom")) != nullptr; }, kWaitMs));
    click(QStringLiteral("classroomButton"));
    EXPECT_EQ(shownWindowsTitled(QStringLiteral("Classroom")), 1);
    shownWindowTitled(QStringLiteral("Classroom"))->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownWindowTitled(QStringLiteral("Classroom")) == nullptr; }, kWaitMs));
}

// Every list and menu of the home shows the row under the pointer in
// colours that can be read: the sort box, the new-folder and import menus,
// a draft's menu and a folder's.
TEST_F(HomeScreenTest, EveryPopupListShowsTheRowUnderThePointerReadably)
{
    ASSERT_NE(newDraft(QStringLiteral("Sketch")), nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    orv::test::expectReadablePopupLists(*m_engine, m_window, QStringLiteral("home-popups"), 2);
}

// The draft menu is as wide as its longest row: no row's text is cut short.
TEST_F(HomeScreenTest, TheDraftMenuShowsEveryRowsWholeText)
{
    ASSERT_NE(newDraft(QStringLiteral("Sketch")), nullptr);
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == 1; }, kWaitMs));
    click(QStringLiteral("draftCover_0"), Qt::RightButton);
    waitPopup(QStringLiteral("draftMenu"));
    QObject* menu = m_window->findChild<QObject*>(QStringLiteral("draftMenu"));
    ASSERT_NE(menu, nullptr);
    int rows = 0;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        if (!row || !row->isVisible() || !row->inherits("QQuickMenuItem"))
            continue;
        ++rows;
        // The text's own width against the room the row gives it.
        auto* text = row->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(text, nullptr);
        EXPECT_LE(text->implicitWidth(), text->width() + 0.5) << row->property("text").toString().toStdString();
    }
    EXPECT_GE(rows, 5);
    EXPECT_TRUE(item(QStringLiteral("menuRepair")) != nullptr);
}

} // namespace

// The person turns the sort order over while the covers of a full grid are
// still being made. The grid lets go of its cells at once and deletes them
// later; the window may go on making covers in between (here at once, as
// it does under load): a cover of a cell let go is dropped without a
// complaint of the screens, and the grid ends in the order chosen.
TEST_F(HomeScreenTest, SortTurnedWhileTheCoversAreMadeLeavesNoComplaint)
{
    // The program's engine makes asynchronous parts between the window's
    // frames, as a window does for an application engine.
    if (!m_engine->incubationController())
        m_engine->setIncubationController(m_window->incubationController());
    QQmlIncubationController* incubation = m_engine->incubationController();
    ASSERT_NE(incubation, nullptr);
    constexpr int kDrafts = 40;
    // Made a second apart: newest first is the reverse of by name.
    for (int i = 0; i < kDrafts; ++i) {
        DraftModel* draft = newDraft(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_NE(draft, nullptr);
        auto* entity = dynamic_cast<DraftEntity*>(draft->getInternalDraft());
        ASSERT_NE(entity, nullptr);
        const std::string madeAt = std::to_string(1700000000000LL + i * 1000LL);
        entity->editInfo([&](ExportDraftInfo& info) { info.set_createtime(madeAt); });
    }
    returnHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverCount() == kDrafts; }, kWaitMs));
    // The loaders of the cells whose covers are being made.
    const auto loadersBusy = [&] {
        QList<QQuickItem*> cells;
        collect(item(QStringLiteral("draftGrid")), QString(), cells);
        QList<QPointer<QObject>> busy;
        for (QQuickItem* each : cells)
            if (qstrcmp(each->metaObject()->className(), "QQuickLoader") == 0 && each->property("status").toInt() == 2)
                busy << QPointer<QObject>(each);
        return busy;
    };
    QQuickItem* grid = item(QStringLiteral("draftGrid"));
    ASSERT_NE(grid, nullptr);
    auto* model = grid->property("model").value<QAbstractItemModel*>();
    ASSERT_NE(model, nullptr);
    int resets = 0;
    int letGoBusy = 0;
    QList<QPointer<QObject>> busyBefore;
    // Once the new order came (as a reset, or as its rows taken out and put
    // in), the grid lays itself out, letting go of the cells that went,
    // and the window goes on making covers before those cells are deleted.
    const auto letGo = [&] {
        ++resets;
        for (const QPointer<QObject>& loader : std::as_const(busyBefore))
            if (loader && loader->property("status").toInt() == 2)
                ++letGoBusy;
        grid->ensurePolished();
        incubation->incubateFor(20);
    };
    const QMetaObject::Connection watchReset = QObject::connect(model, &QAbstractItemModel::modelReset, letGo);
    const QMetaObject::Connection watchRemoved = QObject::connect(model, &QAbstractItemModel::rowsRemoved, letGo);
    const auto sortBy = [&](int mode) {
        const int before = resets;
        busyBefore = loadersBusy();
        m_home->setProperty("sortMode", mode);
        orv::test::callQml(m_home, "loadItems");
        return QTest::qWaitFor([&] { return resets > before; }, kWaitMs);
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(sortBy(1)) << round << " " << resets << " " << coverName(0).toStdString() << " " << model->metaObject()->className() << " " << m_home->property("sortMode").toInt();
        ASSERT_TRUE(sortBy(0)) << round;
    }
    QObject::disconnect(watchReset);
    QObject::disconnect(watchRemoved);
    EXPECT_GT(letGoBusy, 0) << "no cover was being made as the grid let go of its cells";
    const auto coversBeingMade = [&] { return loadersBusy().size(); };
    const QString newest = QStringLiteral("D%1").arg(kDrafts - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coverName(0) == newest && coversBeingMade() == 0; }, kWaitMs));
    const QStringList problems = screenWarnings();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
