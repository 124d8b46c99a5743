// The painter's keyboard shortcuts, presets and brush keys: each change is
// written to its file in the configuration folder and read back by the next
// start; clashes are refused; a damaged file is set aside and replaced by its
// defaults while the other two stay as they were.
#include "component/ShortcutStore.h"

#include "folders_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using orv::app::ShortcutStore;
using orv::test::DataRootSandbox;

class ShortcutStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sandbox.isValid());
        ASSERT_TRUE(QDir().mkpath(sandbox.config()));
    }

    QString path(const char* file) const { return sandbox.config() + QLatin1Char('/') + QLatin1String(file); }

    QByteArray bytes(const char* file) const
    {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QJsonObject json(const char* file) const { return QJsonDocument::fromJson(bytes(file)).object(); }

    void put(const char* file, const QByteArray& data) const
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QStringList backups(const char* file) const
    {
        return QDir(sandbox.config()).entryList({QLatin1String(file) + QStringLiteral(".damaged.*.bak")}, QDir::Files);
    }

    // A store as the next start makes it.
    std::unique_ptr<ShortcutStore> restarted() const
    {
        auto store = std::make_unique<ShortcutStore>();
        store->load();
        return store;
    }

    DataRootSandbox sandbox;
};

QStringList keysOf(const ShortcutStore& store, const QString& action)
{
    return store.keys().value(action).toStringList();
}

TEST_F(ShortcutStoreTest, TheDefaultsHoldUntilAFileIsWritten)
{
    const auto store = restarted();
    EXPECT_EQ(keysOf(*store, QStringLiteral("undo")), QStringList{QStringLiteral("Ctrl+Z")});
    EXPECT_EQ(keysOf(*store, QStringLiteral("redo")),
              (QStringList{QStringLiteral("Ctrl+Y"), QStringLiteral("Ctrl+Shift+Z")}));
    EXPECT_EQ(store->actionOf(Qt::Key_B, Qt::NoModifier), QStringLiteral("brush"));
    EXPECT_EQ(store->actionOf(Qt::Key_Z, int(Qt::ControlModifier | Qt::ShiftModifier)), QStringLiteral("redo"));
    EXPECT_TRUE(store->presets().isEmpty());
    EXPECT_TRUE(store->brushKeys().isEmpty());
    EXPECT_TRUE(store->damagedFiles().isEmpty());
    EXPECT_TRUE(QDir(sandbox.config()).entryList(QDir::Files).isEmpty());
}

// A press as the window hears it, and the text kept for it.
TEST_F(ShortcutStoreTest, APressIsNamedByItsKeyAndModifiers)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {Qt::Key_K, Qt::NoModifier, "K"},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+K"},
        {Qt::Key_0, Qt::KeypadModifier, "0"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_F5, Qt::NoModifier, "F5"},
        {Qt::Key_Control, Qt::ControlModifier, ""},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_Space, Qt::NoModifier, ""},
        {Qt::Key_Escape, Qt::NoModifier, ""},
        {Qt::Key_Return, Qt::NoModifier, ""},
    };
    ShortcutStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(store.keyText(c.key, int(c.modifiers)), QString::fromLatin1(c.text));
    }
}

// Each kind of change writes its own file, and a new store reads it back
// and runs by it.
TEST_F(ShortcutStoreTest, EachChangeIsWrittenToItsFileAndReadBackAtTheNextStart)
{
    {
        ShortcutStore store;
        store.load();
        QSignalSpy keysChanged(&store, &ShortcutStore::keysChanged);
        EXPECT_TRUE(store.setActionKey(QStringLiteral("undo"), QStringLiteral("Ctrl+Alt+K")).value("ok").toBool());
        EXPECT_EQ(keysChanged.count(), 1);
        EXPECT_TRUE(store.savePreset(QStringLiteral("  Left hand ")).value("ok").toBool());
        EXPECT_TRUE(store.setBrushKey(QStringLiteral("brush-7"), 1, QStringLiteral("Pencil"), QStringLiteral("1"))
                        .value("ok").toBool());
    }
    const QJsonObject keys = json(ShortcutStore::kKeysFile);
    EXPECT_EQ(keys.value("version").toInt(), 1);
    EXPECT_EQ(keys.value("keys").toObject().value("undo").toArray(), QJsonArray{"Ctrl+Alt+K"});
    const QJsonArray presets = json(ShortcutStore::kPresetsFile).value("presets").toArray();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.at(0).toObject().value("name").toString(), QStringLiteral("Left hand"));
    EXPECT_EQ(presets.at(0).toObject().value("keys").toObject().value("undo").toArray(), QJsonArray{"Ctrl+Alt+K"});
    const QJsonArray brushes = json(ShortcutStore::kBrushFile).value("brushes").toArray();
    ASSERT_EQ(brushes.size(), 1);
    EXPECT_EQ(brushes.at(0).toObject(), (QJsonObject{{"key", "1"}, {"brush", "brush-7"}, {"kind", 1}, {"name", "Pencil"}}));

    const auto next = restarted();
    EXPECT_TRUE(next->damagedFiles().isEmpty());
    EXPECT_EQ(next->actionOf(Qt::Key_K, int(Qt::ControlModifier | Qt::AltModifier)), QStringLiteral("undo"));
    EXPECT_EQ(next->actionOf(Qt::Key_Z, int(Qt::ControlModifier)), QString());
    EXPECT_EQ(next->presets().value(0).toMap().value("name").toString(), QStringLiteral("Left hand"));
    EXPECT_EQ(next->brushOf(Qt::Key_1, 0).value("brush").toString(), QStringLiteral("brush-7"));
    EXPECT_EQ(next->brushKeyOf(QStringLiteral("brush-7"), 1), QStringLiteral("1"));
}

// A key already held by an action or a brush is refused, naming its holder;
// a brush's new key replaces its old one.
TEST_F(ShortcutStoreTest, AKeyHeldElsewhereIsRefusedAndNamesItsHolder)
{
    auto store = restarted();
    ASSERT_TRUE(store->setBrushKey(QStringLiteral("b1"), 1, QStringLiteral("Ink"), QStringLiteral("1")).value("ok").toBool());
    const QByteArray keysBefore = bytes(ShortcutStore::kKeysFile);

    QVariantMap r = store->setActionKey(QStringLiteral("undo"), QStringLiteral("B"));
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_EQ(r.value("reason").toString(), QStringLiteral("clash"));
    EXPECT_EQ(r.value("action").toString(), QStringLiteral("brush"));
    r = store->setActionKey(QStringLiteral("undo"), QStringLiteral("1"));
    EXPECT_EQ(r.value("brushName").toString(), QStringLiteral("Ink"));
    r = store->setBrushKey(QStringLiteral("b2"), 2, QStringLiteral("Soft"), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(r.value("action").toString(), QStringLiteral("save"));
    r = store->setBrushKey(QStringLiteral("b2"), 2, QStringLiteral("Soft"), QStringLiteral("1"));
    EXPECT_EQ(r.value("brushName").toString(), QStringLiteral("Ink"));
    r = store->setActionKey(QStringLiteral("undo"), QStringLiteral("Space"));
    EXPECT_EQ(r.value("reason").toString(), QStringLiteral("notKey"));
    EXPECT_EQ(bytes(ShortcutStore::kKeysFile), keysBefore);
    EXPECT_EQ(keysOf(*store, QStringLiteral("undo")), QStringList{QStringLiteral("Ctrl+Z")});

    // Its own key again, then another: the brush keeps one key.
    EXPECT_TRUE(store->setBrushKey(QStringLiteral("b1"), 1, QStringLiteral("Ink"), QStringLiteral("1")).value("ok").toBool());
    EXPECT_TRUE(store->setBrushKey(QStringLiteral("b1"), 1, QStringLiteral("Ink"), QStringLiteral("2")).value("ok").toBool());
    EXPECT_EQ(store->brushKeys().size(), 1);
    EXPECT_TRUE(store->brushOf(Qt::Key_1, 0).isEmpty());
    // A cleared action frees its key for another.
    EXPECT_TRUE(store->clearAction(QStringLiteral("brush")).value("ok").toBool());
    EXPECT_TRUE(store->setActionKey(QStringLiteral("undo"), QStringLiteral("B")).value("ok").toBool());
    EXPECT_TRUE(store->clearBrushKey(QStringLiteral("b1"), 1).value("ok").toBool());
    EXPECT_EQ(restarted()->actionOf(Qt::Key_B, 0), QStringLiteral("undo"));
    EXPECT_TRUE(restarted()->brushKeys().isEmpty());
}

TEST_F(ShortcutStoreTest, APresetBringsBackItsKeysAndResetAndDeleteAreKept)
{
    auto store = restarted();
    ASSERT_TRUE(store->setActionKey(QStringLiteral("eraser"), QStringLiteral("X")).value("ok").toBool());
    ASSERT_TRUE(store->savePreset(QStringLiteral("Mine")).value("ok").toBool());
    ASSERT_TRUE(store->resetActions().value("ok").toBool());
    EXPECT_EQ(store->actionOf(Qt::Key_E, 0), QStringLiteral("eraser"));
    EXPECT_EQ(restarted()->actionOf(Qt::Key_E, 0), QStringLiteral("eraser"));

    ASSERT_TRUE(store->savePreset(QStringLiteral("Plain")).value("ok").toBool());
    EXPECT_TRUE(store->savePreset(QStringLiteral("Plain")).value("replaced").toBool());
    EXPECT_EQ(store->presets().size(), 2);
    EXPECT_FALSE(store->savePreset(QStringLiteral("   ")).value("ok").toBool());
    EXPECT_FALSE(store->usePreset(QStringLiteral("None such")).value("ok").toBool());

    ASSERT_TRUE(store->usePreset(QStringLiteral("Mine")).value("ok").toBool());
    EXPECT_EQ(store->actionOf(Qt::Key_X, 0), QStringLiteral("eraser"));
    EXPECT_EQ(restarted()->actionOf(Qt::Key_X, 0), QStringLiteral("eraser"));

    ASSERT_TRUE(store->deletePreset(QStringLiteral("Mine")).value("ok").toBool());
    const auto next = restarted();
    ASSERT_EQ(next->presets().size(), 1);
    EXPECT_EQ(next->presets().at(0).toMap().value("name").toString(), QStringLiteral("Plain"));
    // Deleting a set leaves the keys it gave.
    EXPECT_EQ(next->actionOf(Qt::Key_X, 0), QStringLiteral("eraser"));
}

// A file that is not what the program writes is copied aside whole, its
// defaults are written in its place and named among the damaged files; the
// other two files are not touched.
TEST_F(ShortcutStoreTest, ADamagedFileIsSetAsideAndReplacedByItsDefaultsWithoutTouchingTheOthers)
{
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {ShortcutStore::kKeysFile, "{\"version\": 1, \"keys\": {\"undo\": [\"Ctrl+"},
        {ShortcutStore::kKeysFile, "{\"version\": 2, \"keys\": {}}"},
        {ShortcutStore::kKeysFile, "{\"version\": 1, \"keys\": {\"undo\": [\"Ctrl+Q+Q\"]}}"},
        {ShortcutStore::kKeysFile, "{\"version\": 1, \"keys\": {\"undo\": [\"K\"], \"redo\": [\"K\"]}}"},
        {ShortcutStore::kKeysFile, "{\"version\": 1, \"keys\": {\"undo\": \"K\"}}"},
        {ShortcutStore::kPresetsFile, "[1, 2]"},
        {ShortcutStore::kPresetsFile, "{\"version\": 1, \"presets\": [{\"name\": \"\", \"keys\": {}}]}"},
        {ShortcutStore::kPresetsFile, "{\"version\": 1, \"presets\": [{\"name\": \"A\", \"keys\": {}}, {\"name\": \"A\", \"keys\": {}}]}"},
        {ShortcutStore::kBrushFile, "{\"version\": 1, \"brushes\": [{\"key\": \"1\", \"brush\": \"\", \"kind\": 1, \"name\": \"x\"}]}"},
        {ShortcutStore::kBrushFile, "{\"version\": 1, \"brushes\": [{\"key\": \"Space\", \"brush\": \"b\", \"kind\": 1, \"name\": \"x\"}]}"},
        {ShortcutStore::kBrushFile, "{\"version\": 1, \"brushes\": [{\"key\": \"1\", \"brush\": \"b\", \"kind\": 1.5, \"name\": \"x\"}]}"},
    };
    const char* files[] = {ShortcutStore::kKeysFile, ShortcutStore::kPresetsFile, ShortcutStore::kBrushFile};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        for (const QString& name : QDir(sandbox.config()).entryList(QDir::Files))
            QFile::remove(sandbox.config() + QLatin1Char('/') + name);
        {
            ShortcutStore store;
            store.load();
            ASSERT_TRUE(store.setActionKey(QStringLiteral("fill"), QStringLiteral("F")).value("ok").toBool());
            ASSERT_TRUE(store.savePreset(QStringLiteral("Kept")).value("ok").toBool());
            ASSERT_TRUE(store.setBrushKey(QStringLiteral("b"), 1, QStringLiteral("Ink"), QStringLiteral("7")).value("ok").toBool());
        }
        put(c.file, c.text);
        QMap<QString, QByteArray> others;
        for (const char* f : files)
            if (qstrcmp(f, c.file) != 0)
                others.insert(QLatin1String(f), bytes(f));

        const auto store = restarted();
        EXPECT_EQ(store->damagedFiles(), QStringList{QLatin1String(c.file)});
        // A drawing window tells it once; the page goes on showing it.
        EXPECT_EQ(store->takeUntoldDamagedFiles(), QStringList{QLatin1String(c.file)});
        EXPECT_TRUE(store->takeUntoldDamagedFiles().isEmpty());
        EXPECT_EQ(store->damagedFiles(), QStringList{QLatin1String(c.file)});
        const QStringList kept = backups(c.file);
        ASSERT_EQ(kept.size(), 1) << QDir(sandbox.config()).entryList().join(' ').toStdString();
        QFile backup(sandbox.config() + QLatin1Char('/') + kept.first());
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), QByteArray(c.text));
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            EXPECT_EQ(bytes(it.key().toLatin1().constData()), it.value()) << it.key().toStdString();

        const bool keysDamaged = qstrcmp(c.file, ShortcutStore::kKeysFile) == 0;
        const bool presetsDamaged = qstrcmp(c.file, ShortcutStore::kPresetsFile) == 0;
        const bool brushDamaged = qstrcmp(c.file, ShortcutStore::kBrushFile) == 0;
        EXPECT_EQ(store->actionOf(Qt::Key_F, 0), keysDamaged ? QString() : QStringLiteral("fill"));
        EXPECT_EQ(store->actionOf(Qt::Key_G, 0), keysDamaged ? QStringLiteral("fill") : QString());
        EXPECT_EQ(store->presets().size(), presetsDamaged ? 0 : 1);
        EXPECT_EQ(store->brushKeys().size(), brushDamaged ? 0 : 1);
        // The defaults written in its place read back without complaint.
        EXPECT_EQ(json(c.file).value("version").toInt(), 1);
        EXPECT_TRUE(restarted()->damagedFiles().isEmpty());
    }
}

// A file of an earlier start that lacks a later action gives that action
// its default key unless another action took it.
TEST_F(ShortcutStoreTest, AnActionTheFileDoesNotNameKeepsItsDefaultKeyWhenFree)
{
    put(ShortcutStore::kKeysFile, "{\"version\": 1, \"keys\": {\"undo\": [\"B\"], \"later\": [\"Q\"]}}");
    const auto store = restarted();
    EXPECT_TRUE(store->damagedFiles().isEmpty());
    EXPECT_EQ(store->actionOf(Qt::Key_B, 0), QStringLiteral("undo"));
    EXPECT_TRUE(keysOf(*store, QStringLiteral("brush")).isEmpty());
    EXPECT_EQ(keysOf(*store, QStringLiteral("eraser")), QStringList{QStringLiteral("E")});
    EXPECT_FALSE(store->actions().contains(QStringLiteral("later")));
}

} // namespace
