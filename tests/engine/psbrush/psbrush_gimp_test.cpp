// GIMP reads the same brush files as an independent reader: the number of
// sampled tips and their sizes must agree with ours, which checks the
// tests' writer and our reader against a third party.
#include "AbrLoad.h"
#include "abr_test_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

using namespace orv::test::abr;

namespace {

using Size = std::pair<int, int>;

// Brush name -> size of every brush GIMP lists with brushFolder as its
// brush path.
bool gimpBrushes(const QString& gimp, const QString& brushFolder, std::map<QString, Size>* out, QString* log)
{
    QTemporaryDir home;
    if (!home.isValid())
        return false;
    const QString config = home.filePath(QStringLiteral("config/GIMP/2.10"));
    for (const char* sub : {"gradients", "brushes", "patterns", "palettes", "tool-presets", "dynamics",
                            "mypaint-brushes", "fonts"})
        QDir().mkpath(config + QLatin1Char('/') + QLatin1String(sub));
    QFile rc(config + QStringLiteral("/gimprc"));
    if (!rc.open(QIODevice::WriteOnly))
        return false;
    rc.write(QStringLiteral("(brush-path \"%1\")\n").arg(brushFolder).toUtf8());
    rc.close();

    const QString script = QStringLiteral(
        "(begin (gimp-brushes-refresh)"
        " (let* ((names (cadr (gimp-brushes-get-list \"\")))"
        "        (all (if (vector? names) (vector->list names) names)))"
        "  (for-each (lambda (n) (let ((i (gimp-brush-get-info n)))"
        "    (gimp-message (string-append \"BRUSH|\" n \"|\" (number->string (car i)) \"|\""
        "                                 (number->string (cadr i)) \"|END\"))))"
        "   all)))");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gimp, {QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("-b"),
                         script, QStringLiteral("-b"), QStringLiteral("(gimp-quit 0)")});
    if (!process.waitForFinished(10 * 60 * 1000))
        return false;
    const QString text = QString::fromUtf8(process.readAll());
    *log = text;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QStringLiteral("BRUSH|"));
        if (at < 0)
            continue;
        const QStringList parts = line.mid(at).split(QLatin1Char('|'));
        if (parts.size() >= 5 && parts[4].startsWith(QStringLiteral("END")))
            (*out)[parts[1]] = {parts[2].toInt(), parts[3].toInt()};
    }
    return process.exitStatus() == QProcess::NormalExit;
}

TEST(AbrGimpTest, GimpFindsTheSameTipsWithTheSameSizes)
{
    const QString gimp = QStandardPaths::findExecutable(QStringLiteral("gimp-console"));
    if (gimp.isEmpty())
        GTEST_SKIP() << "gimp-console is not installed";

    QTemporaryDir folder;
    QTemporaryDir empty;
    ASSERT_TRUE(folder.isValid() && empty.isValid());

    // Every tip has a size of its own, so that each file's count and sizes
    // show in the union GIMP lists.
    std::vector<std::pair<QString, QByteArray>> files;
    {
        V12Sampled a;
        a.tip.alpha = discAlpha(9, 7);
        V12Sampled b;
        b.tip.alpha = starAlpha(12, 10);
        b.tip.packBits = true;
        files.push_back({QStringLiteral("one.abr"), v12File(1, 3, {v12Sampled(1, a), v12Computed(1, {}),
                                                                  v12Sampled(1, b)})});
    }
    {
        V12Sampled a;
        a.name = QStringLiteral("Named");
        a.tip.alpha = discAlpha(13, 11);
        V12Computed c;
        c.name = QStringLiteral("Round");
        files.push_back({QStringLiteral("two.abr"), v12File(2, 2, {v12Computed(2, c), v12Sampled(2, a)})});
    }
    for (int subversion : {1, 2}) {
        // Tip identifiers are UUIDs of 36 characters, as Photoshop writes
        // them (GIMP counts on that length).
        const QByteArray a = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QByteArray b = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        V6File f;
        f.subversion = subversion;
        const int base = subversion * 20;
        f.tips.push_back({a, discAlpha(base + 1, base + 3), 8, false});
        f.tips.push_back({b, starAlpha(base + 5, base + 2), 8, true});
        f.descriptor = presetList({preset(QStringLiteral("A"), sampledTip(a, 9, 25)),
                                   preset(QStringLiteral("R"), computedTip(12, 100, 25))});
        QImage g(4, 4, QImage::Format_Grayscale8);
        g.fill(5);
        f.patterns.push_back({"p", QStringLiteral("P"), 1, g, false, {}, 1, false});
        files.push_back({QStringLiteral("six-%1.abr").arg(subversion), v6File(f).bytes});
    }

    // Ours: the sampled tips written for each file.
    std::vector<Size> ours;
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(writeFile(folder.filePath(name), bytes));
        QTemporaryDir images;
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QString error;
        const auto result = AbrLoad::load(&buffer, images.path(), &error);
        ASSERT_NE(result, nullptr) << name.toStdString() << error.toStdString();
        for (const QString& tip : QDir(images.path()).entryList(QDir::Files)) {
            if (tip == QStringLiteral("p"))
                continue;
            const QSize s = QImageReader(QDir(images.path()).filePath(tip)).size();
            ours.push_back({s.width(), s.height()});
        }
    }
    ASSERT_EQ(ours.size(), 7u);

    std::map<QString, Size> baseline;
    std::map<QString, Size> listed;
    QString log;
    ASSERT_TRUE(gimpBrushes(gimp, empty.path(), &baseline, &log)) << log.toStdString();
    ASSERT_TRUE(gimpBrushes(gimp, folder.path(), &listed, &log)) << log.toStdString();
    std::vector<Size> theirs;
    for (const auto& [name, size] : listed)
        if (!baseline.count(name))
            theirs.push_back(size);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(theirs, ours) << log.toStdString();
}

} // namespace
