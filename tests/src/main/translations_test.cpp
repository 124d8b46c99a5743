// The translation sources in i18n/ and what the build makes of them: every
// text the screens show has a finished translation in each language file
// there is, the program finds the compiled English file beside itself, and
// the screens' reader of the engine's texts turns them into English with it.
#include "main/StartupOptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

namespace {

constexpr char kLupdate[] = "/usr/lib/qt6/bin/lupdate";
const QRegularExpression kHan(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
// A name the program stores as it stands, which an English text may quote:
// the suffix of a kept copy.
const QRegularExpression kStoredName(QStringLiteral("副本"));

QString sourceDir()
{
    const QString asked = qEnvironmentVariable("ORV_TEST_SOURCE_DIR");
    // Run by hand: the test binary sits in <source>/build/<name>/tests/bin.
    return asked.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../../..") : asked;
}

QString binaryDir()
{
    const QString asked = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    return asked.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../..") : asked;
}

struct Entry {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// The live messages of a translation source: obsolete and vanished ones are
// what the code no longer shows.
std::vector<Entry> readEntries(const QString& path)
{
    std::vector<Entry> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    bool live = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, false};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            live = type != QLatin1String("obsolete") && type != QLatin1String("vanished");
            entry.finished = type.isEmpty();
            if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace())
                entry.translation = xml.text().toString();
            // Plural forms: the first is enough to tell an empty entry.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform") && entry.translation.isEmpty())
                    entry.translation = xml.readElementText();
                xml.readNext();
            }
            if (live)
                out.push_back(entry);
        }
    }
    return out;
}

QStringList translationSources()
{
    QStringList out;
    const QDir folder(sourceDir() + QStringLiteral("/i18n"));
    for (const QString& name : folder.entryList({QStringLiteral("orvina_*.ts")}, QDir::Files))
        out << folder.filePath(name);
    return out;
}

} // namespace

// lupdate, run over the sources into a copy of each file, finds no text the
// file lacks, and no text of the file is left without its translation.
TEST(Translations, EveryShownTextHasAFinishedTranslationInEachFile)
{
    ASSERT_TRUE(QFileInfo(QString::fromLatin1(kLupdate)).isExecutable())
        << "lupdate is missing: install qt6-l10n-tools (scripts/install-deps.sh)";
    const QStringList files = translationSources();
    ASSERT_TRUE(files.contains(sourceDir() + QStringLiteral("/i18n/orvina_en.ts"))) << files.join(' ').toStdString();
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString copy = work.filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(QFile::copy(path, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QProcess lupdate;
        lupdate.setWorkingDirectory(sourceDir());
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QString::fromLatin1(kLupdate),
                      {QStringLiteral("qml"), QStringLiteral("src"), QStringLiteral("engine"), QStringLiteral("-extensions"),
                       QStringLiteral("qml,js,cpp,h"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-ts"), copy});
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        const QString said = QString::fromUtf8(lupdate.readAll());
        ASSERT_EQ(lupdate.exitCode(), 0) << said.toStdString();
        const QRegularExpressionMatch found =
            QRegularExpression(QStringLiteral("Found (\\d+) source text\\(s\\) \\((\\d+) new")).match(said);
        ASSERT_TRUE(found.hasMatch()) << said.toStdString();
        EXPECT_GT(found.captured(1).toInt(), 0);
        EXPECT_EQ(found.captured(2).toInt(), 0) << "texts shown that the file lacks; run scripts/i18n-update.sh\n"
                                               << said.toStdString();

        const bool english = path.endsWith(QLatin1String("_en.ts"));
        QStringList unfinished;
        QStringList notEnglish;
        for (const Entry& e : readEntries(copy)) {
            if (!e.finished || e.translation.trimmed().isEmpty())
                unfinished << e.context + QStringLiteral(": ") + e.source;
            else if (english && QString(e.translation).remove(kStoredName).contains(kHan))
                notEnglish << e.source + QStringLiteral(" -> ") + e.translation;
        }
        EXPECT_TRUE(unfinished.isEmpty()) << unfinished.size() << " without a translation:\n"
                                          << unfinished.join('\n').toStdString();
        EXPECT_TRUE(notEnglish.isEmpty()) << notEnglish.join('\n').toStdString();
    }
}

// The build puts the compiled English file where the program looks for it,
// beside the program, and an English person's languages find it.
TEST(Translations, EnglishFileLoadsFromBesideTheBuiltProgram)
{
    const QString folder = translationFolder(binaryDir() + QStringLiteral("/bin"));
    QTranslator translator;
    const QString loaded = loadTranslation(translator, {QStringLiteral("en")}, folder);
    ASSERT_FALSE(loaded.isEmpty()) << "nothing in " << folder.toStdString() << "; build the target orvina";
    EXPECT_EQ(QFileInfo(loaded).fileName(), QStringLiteral("orvina_en.qm"));
    EXPECT_EQ(translator.translate("OrvTexts", "保存完毕"), QStringLiteral("Saved"));
    EXPECT_EQ(translator.translate("OrvTexts", "正片叠底"), QStringLiteral("Multiply"));
}

// What the engine made from a pattern reaches the screens in English, its
// filled-in parts too; the person's own names stay as they are.
TEST(Translations, ScreensShowTheEngineTextsInEnglish)
{
    auto translator = std::make_unique<QTranslator>();
    ASSERT_TRUE(translator->load(QStringLiteral("orvina_en"), translationFolder(binaryDir() + QStringLiteral("/bin"))));
    QCoreApplication::installTranslator(translator.get());

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport \"qrc:/js/Shown.js\" as Shown\n"
                      "QtObject { function shown(t) { return Shown.text(t) } }",
                      QUrl(QStringLiteral("qrc:/translations_check.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();

    struct Case {
        QString made;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("保存完毕"), QStringLiteral("Saved")},
        {QStringLiteral("正在导出视频(60%)"), QStringLiteral("Exporting video (60%)")},
        {QStringLiteral("正在导出PNG(5%)"), QStringLiteral("Exporting PNG (5%)")},
        {QStringLiteral("成功导入3个画笔，失败1个画笔"), QStringLiteral("3 brushes imported, 1 brushes failed")},
        {QStringLiteral("撤销复制图层失败！"), QStringLiteral("Undo Duplicate Layer failed!")},
        {QStringLiteral("已修复为新草稿“图层1”，损坏的草稿保持原样。"),
         QStringLiteral("Repaired as the new draft “图层1”; the damaged draft is kept as it was.")},
        {QStringLiteral("我的画"), QStringLiteral("我的画")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        QVariant shown;
        ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "shown", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, c.made)));
        EXPECT_EQ(shown.toString(), c.shown) << c.made.toStdString();
    }
    QCoreApplication::removeTranslator(translator.get());
}
