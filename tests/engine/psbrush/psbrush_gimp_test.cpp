// GIMP reads the same brush files as an independent reader: the number of
// sampled tips and their sizes must agree with ours, which checks the
// tests' writer and our reader against a third party.
#include "AbrLoad.h"
#include "abr_test_writer.h"
#include "gimp_console.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

using namespace orv::test::abr;

namespace {

using Size = std::pair<int, int>;

// Brush name -> size of every brush GIMP lists with brushFolder as its
// brush path (listed), and of those it lists before it reads that folder
// (baseline: its own brushes), in one start of GIMP.
bool gimpBrushes(const QString& brushFolder, std::map<QString, Size>* baseline, std::map<QString, Size>* listed,
                 QString* log)
{
    // Brushes are read by GIMP itself: no plug-in but the batch interpreter.
    orv::test::GimpFolder gimp;
    if (!gimp.isValid() || !gimp.setGimprc(QStringLiteral("(brush-path \"%1\")").arg(brushFolder)))
        return false;
    // Without data (-d) GIMP reads no brush folder until the refresh.
    const auto list = [](const char* tag) {
        return QStringLiteral(
                   " (let* ((names (cadr (gimp-brushes-get-list \"\")))"
                   "        (all (if (vector? names) (vector->list names) names)))"
                   "  (for-each (lambda (n) (let ((i (gimp-brush-get-info n)))"
                   "    (gimp-message (string-append \"%1|\" n \"|\" (number->string (car i)) \"|\""
                   "                                 (number->string (cadr i)) \"|END\"))))"
                   "   all))")
            .arg(QLatin1String(tag));
    };
    const QString script = QStringLiteral("(begin") + list("BASE") + QStringLiteral(" (gimp-brushes-refresh)")
                           + list("BRUSH") + QStringLiteral(")");
    const orv::test::GimpRun run = orv::test::runGimpBatch(gimp, {script}, 10 * 60 * 1000);
    *log = run.output;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        for (auto [tag, out] : {std::pair{QStringLiteral("BASE|"), baseline}, std::pair{QStringLiteral("BRUSH|"), listed}}) {
            const int at = line.indexOf(tag);
            if (at < 0)
                continue;
            const QStringList parts = line.mid(at).split(QLatin1Char('|'));
            if (parts.size() >= 5 && parts[4].startsWith(QStringLiteral("END")))
                (*out)[parts[1]] = {parts[2].toInt(), parts[3].toInt()};
        }
    }
    return run.finished && run.exitCode >= 0;
}

TEST(AbrGimpTest, GimpFindsTheSameTipsWithTheSameSizes)
{
    if (orv::test::gimpConsoleProgram().isEmpty())
        GTEST_SKIP() << "gimp-console is not installed";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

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
    ASSERT_TRUE(gimpBrushes(folder.path(), &baseline, &listed, &log)) << log.toStdString();
    std::vector<Size> theirs;
    for (const auto& [name, size] : listed)
        if (!baseline.count(name))
            theirs.push_back(size);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(theirs, ours) << log.toStdString();
}

} // namespace
