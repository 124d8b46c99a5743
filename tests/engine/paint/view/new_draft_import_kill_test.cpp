// New drafts made from a PSD file, a picture or a GIF, killed at every step
// of their import and at moments spread over it: the next start lists such
// a draft whole or not at all, and keeps no folder, row or import mark of
// one that did not go through. The import runs in a child
// (NewDraftImportKillChild.MakesTheDraft) in the parent's work root.
#include "view_session_fixture.h"

#include "DraftRuntime.h"
#include "gif_test_bytes.h"
#include "kill_child.h"
#include "psd_test_bytes.h"

#include <QImage>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kKindVariable[] = "ORV_IMPORT_KILL_KIND"; // "psd", "image" or "gif"
constexpr char kSourceVariable[] = "ORV_IMPORT_KILL_SOURCE";

NewDraftParams paramsFor(const QByteArray& kind, const QString& source)
{
    NewDraftParams p;
    if (kind == "psd")
        p.createFromPsd = source;
    else if (kind == "gif")
        p.createFromGif = source;
    else
        p.createFromImages = {source};
    return p;
}

class NewDraftImportKillChild : public ViewSessionTest {};

TEST_F(NewDraftImportKillChild, MakesTheDraft)
{
    const QByteArray kind = qgetenv(kKindVariable);
    if (kind.isEmpty())
        GTEST_SKIP() << "runs only as a child of the kill test";
    startView();
    // Each step of the import as the screen shows it: "step <percent>".
    callback->onProgress = [last = 0](int percent) mutable {
        if (percent <= last)
            return;
        last = percent;
        std::printf("step %d\n", percent);
        std::fflush(stdout);
    };
    NewDraftParams params = paramsFor(kind, qEnvironmentVariable(kSourceVariable));
    orv::test::kill::runChildJob([&] {
        auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&params, nullptr));
        return draft && open(draft) == 0 && settleIo();
    });
}

// Pixels that do not pack to nothing: every byte differs from its neighbours.
QByteArray noisePlane(int w, int h, int seed)
{
    QByteArray plane(w * h, '\0');
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (char& c : plane) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return plane;
}

class NewDraftImportKillTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        // Jobs the start puts off (the removal of expired drafts) would run
        // in the middle of a later check.
        orv::drafts::setGlobalIoPoster([](int64_t delayMs, orv::drafts::Job job) {
            if (delayMs == 0)
                job();
        });
    }
    void TearDown() override
    {
        orv::drafts::setGlobalIoPoster({});
        ViewSessionTest::TearDown();
    }

    QString writeSource(const char* kind)
    {
        const QString path = root->filePath(QStringLiteral("source.") + QLatin1String(kind));
        constexpr int w = 1200;
        constexpr int h = 900;
        if (qstrcmp(kind, "psd") == 0) {
            QList<PsdTestLayer> layers;
            for (int i = 0; i < 4; ++i) {
                PsdTestLayer layer;
                layer.bottom = h;
                layer.right = w;
                layer.name = QStringLiteral("layer %1").arg(i);
                for (int channel : {-1, 0, 1, 2})
                    layer.channels.append({channel, noisePlane(w, h, 4 * i + channel + 1)});
                layers << layer;
            }
            EXPECT_TRUE(writePsdTestFile(path, psdTestFile(w, h, layers)));
        } else if (qstrcmp(kind, "gif") == 0) {
            constexpr int gw = 240;
            constexpr int gh = 180;
            std::vector<std::vector<int>> frames;
            for (int f = 0; f < 6; ++f) {
                std::vector<int> pixels(size_t(gw * gh));
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = int((i / size_t(gw) + i % size_t(gw) + size_t(f) * 7) / 16 % 4);
                frames.push_back(pixels);
            }
            QFile file(path);
            const QByteArray gif = orv::test::makeGif(gw, gh, frames, 10);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size());
        } else {
            QImage image(w, h, QImage::Format_ARGB32);
            const QByteArray noise = noisePlane(w * 4, h, 7);
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), noise.constData() + y * w * 4, size_t(w) * 4);
            EXPECT_TRUE(image.save(path, "PNG"));
        }
        return path;
    }

    orv::test::kill::ChildRun runChild(const char* kind, const QString& source, int killAfterMs,
                                       const QByteArray& afterLine = {})
    {
        return orv::test::kill::runChild(QStringLiteral("NewDraftImportKillChild.MakesTheDraft"),
                                         {{QLatin1String(kKindVariable), QLatin1String(kind)},
                                          {QLatin1String(kSourceVariable), source},
                                          {QStringLiteral("ORV_SESSION_ROOT"), workRoot}},
                                         killAfterMs, afterLine);
    }

    static void startAgain()
    {
        DraftManager::getInstance()->forgetTree();
        DraftManager::getInstance()->getRootFolder();
    }

    // What the start left wrong: a row without its folder, a folder without
    // its row, an import mark, a listed draft without a size, without
    // records or without a layer file its records name.
    static QStringList brokenAfterStart()
    {
        QStringList broken;
        QSet<QString> rows;
        for (DraftEntity* row : Database::getInstance()->getDrafts()) {
            rows.insert(row->getId());
            if (!QFileInfo(row->getPath()).isDir())
                broken << QStringLiteral("row without its folder ") + row->getId();
            delete row;
        }
        const QDir drafts(orv::paths::draftsDir());
        for (const QString& name : drafts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!rows.contains(name))
                broken << QStringLiteral("folder without its row ") + name;
            if (QFileInfo::exists(drafts.filePath(name + QLatin1Char('/') + orv::package::kImportingMarker)))
                broken << QStringLiteral("import mark left in ") + name;
        }
        for (OrvDraft* listed : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
            auto* draft = dynamic_cast<DraftEntity*>(listed);
            const QString id = draft->getId();
            if (draft->getCanvasWidth() < 1 || draft->getCanvasHeight() < 1)
                broken << QStringLiteral("listed as 0 x 0 px ") + id;
            const QByteArray bytes = FileHelper::readAll(draft->getFilePath(QStringLiteral("paint_as.dat")));
            DrawData records;
            if (bytes.isEmpty() || !records.ParseFromArray(bytes.constData(), int(bytes.size()))) {
                broken << QStringLiteral("listed without records ") + id;
                continue;
            }
            for (const auto& [key, layers] : records.mplayers())
                for (const LayerInfo& layer : layers.layers())
                    if (layer.haspixels()
                        && QFileInfo(draft->getFilePath(QStringLiteral("layers/") + QString::fromStdString(layer.id()))).size() <= 0)
                        broken << QStringLiteral("listed without the file of layer ") + QString::fromStdString(layer.id());
        }
        return broken;
    }

    static int listedCount() { return int(DraftManager::getInstance()->getRootFolder()->subDrafts().size()); }

    struct Counts {
        int killPoints = 0;
        int killed = 0;
        int broken = 0;
    };

    // One whole import, then a kill at each of its steps and at moments
    // spread over it, the program started again after each.
    Counts killEverywhere(const char* kind)
    {
        Counts counts;
        const QString source = writeSource(kind);
        const int atStart = listedCount();
        const orv::test::kill::ChildRun whole = runChild(kind, source, -1);
        EXPECT_TRUE(whole.finished);
        EXPECT_EQ(whole.exitCode, 0) << whole.output.toStdString();
        startAgain();
        const QStringList brokenByWhole = brokenAfterStart();
        EXPECT_TRUE(brokenByWhole.isEmpty()) << brokenByWhole.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(listedCount() - atStart, 1);

        std::vector<QByteArray> steps;
        for (const QByteArray& line : whole.output.split('\n'))
            if (line.startsWith("step "))
                steps.push_back(line);
        EXPECT_GE(steps.size(), 3u) << whole.output.toStdString();
        struct Kill {
            QByteArray afterLine;
            int afterMs;
        };
        std::vector<Kill> kills;
        for (const QByteArray& step : steps)
            kills.push_back({step, 0});
        for (const int at : orv::test::kill::moments(whole.jobMs, 6))
            kills.push_back({QByteArray(), at});

        for (const Kill& kill : kills) {
            SCOPED_TRACE(kill.afterLine.isEmpty() ? QStringLiteral("%1 ms in").arg(kill.afterMs).toStdString()
                                                  : kill.afterLine.toStdString());
            const int before = listedCount();
            const orv::test::kill::ChildRun run = runChild(kind, source, kill.afterMs, kill.afterLine);
            ++counts.killPoints;
            counts.killed += !run.finished;
            startAgain();
            const QStringList broken = brokenAfterStart();
            counts.broken += !broken.isEmpty();
            EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
            // The draft of the import is there whole, or not at all.
            const int added = listedCount() - before;
            EXPECT_TRUE(added == 0 || added == 1) << added;
        }
        return counts;
    }
};

TEST_F(NewDraftImportKillTest, AnImportKilledAtAnyStepLeavesTheDraftWholeOrNothing)
{
    for (const char* kind : {"psd", "image", "gif"}) {
        SCOPED_TRACE(kind);
        const Counts counts = killEverywhere(kind);
        std::printf("%s import: %d kill points, %d killed before the end, %d left something broken\n", kind,
                    counts.killPoints, counts.killed, counts.broken);
        RecordProperty(std::string(kind) + "_kill_points", counts.killPoints);
        RecordProperty(std::string(kind) + "_broken", counts.broken);
        EXPECT_GT(counts.killed, 0) << "no kill landed inside the import";
        EXPECT_EQ(counts.broken, 0);
    }
}

} // namespace
