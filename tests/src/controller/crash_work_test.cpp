// Work import (details for the replay tool, unpacking a work archive) and
// the draft package export.
#include "controller/DraftController.h"
#include "controller/WorkController.h"

#include "crash_fixture.h"

namespace orv::test {
namespace {

// Writes a zip with python3's zipfile: entries name → content, any names.
bool crashWorkMakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QJsonArray list;
    for (const auto& e : entries)
        list.append(QJsonArray{e.first, QString::fromLatin1(e.second.toBase64())});
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray out = crashRun(
        python3Program(),
        {QStringLiteral("-c"),
         QStringLiteral("import base64,json,sys,zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                        "    for n,d in json.loads(sys.argv[2]):\n"
                        "        z.writestr(n, base64.b64decode(d))\n"),
         path, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    return !out.isNull() && QFileInfo(path).isFile();
}

struct CrashWorkSignals {
    QStringList events;
    explicit CrashWorkSignals(WorkController* c)
    {
        QObject::connect(c, &WorkController::zipStart, c, [this] { events << QStringLiteral("zipStart"); });
        QObject::connect(c, &WorkController::importStart, c, [this] { events << QStringLiteral("importStart"); });
        QObject::connect(c, &WorkController::workError, c, [this](const QString&) { events << QStringLiteral("workError"); });
        QObject::connect(c, &WorkController::workEnd, c, [this] { events << QStringLiteral("workEnd"); });
    }
    bool ended() const { return events.contains(QStringLiteral("workEnd")); }
};

class CrashWorkTest : public CrashControllerTest {};

TEST_F(CrashWorkTest, Detail2AdminPostsTheIdAsJsonText)
{
    WorkController controller;
    NetworkCallable callable;
    const auto outcome = crashRecord(&callable);
    QJsonObject pic{{"paintVer", 3}, {"device", "pad"}, {"filePath", "https://cdn.test/w.zip"}};
    answer(QStringLiteral("/api/work/detail2Admin"), QJsonObject{{"status", 1}, {"data", QJsonObject{{"id", 9}, {"pic", pic}}}});
    controller.detail2Admin(kCrashTricky, &callable);
    ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
    EXPECT_EQ(outcome->events, (QStringList{"start", "success", "finish"}));
    const QJsonObject reply = QJsonDocument::fromJson(outcome->result.toUtf8()).object();
    EXPECT_EQ(reply.value("data").toObject().value("pic").toObject().value("filePath").toString(),
              QStringLiteral("https://cdn.test/w.zip"));
    const QList<ApiRequest> sent = server().requests(QStringLiteral("/api/work/detail2Admin"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("POST"));
    EXPECT_EQ(sent[0].header("Content-Type"), QByteArray("application/json;charset=utf-8"));
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), (QJsonObject{{"workId", kCrashTricky}}));
    crashExpectCommonItems(sent[0]);
}

TEST_F(CrashWorkTest, StartWorkUnpacksIntoTheDraftsFolderAndDropsTheZip)
{
    WorkController controller;
    EXPECT_EQ(controller.getWorkCachePath(), root() + QStringLiteral("/drafts"));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/drafts")).isDir());
    const QString zip = controller.getWorkCachePath() + QStringLiteral("/w42.zip");
    ASSERT_TRUE(crashWorkMakeZip(zip, {{"draft.json", "{}"}, {"layers/1.dat", QByteArray(5000, 'l')}}));
    EXPECT_FALSE(controller.existWork(QStringLiteral("w42")));
    CrashWorkSignals seen(&controller);
    controller.startWork(zip, QStringLiteral("w42"));
    ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
    EXPECT_EQ(seen.events, (QStringList{"zipStart", "workEnd"}));
    EXPECT_TRUE(controller.existWork(QStringLiteral("w42")));
    EXPECT_EQ(QFileInfo(root() + QStringLiteral("/drafts/w42/layers/1.dat")).size(), 5000);
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_EQ(controller.toDraftModel(QStringLiteral("w42"), 3, QStringLiteral("pad")), nullptr);
}

TEST_F(CrashWorkTest, ArchivesThatEscapeOrFailAreRefusedAndKept)
{
    struct Case {
        const char* what;
        QString workId;
        QList<QPair<QString, QByteArray>> entries; // empty: not a zip at all
    };
    const std::vector<Case> cases{
        {"parent entry", "w1", {{"ok.txt", "ok"}, {"../escaped.txt", "bad"}}},
        {"deep parent entry", "w2", {{"a/../../escaped.txt", "bad"}}},
        {"absolute entry", "w3", {{"ok.txt", "ok"}, {"/tmp/orv_escaped_abs.txt", "bad"}}},
        {"not a zip", "w4", {}},
        {"work id leaves the folder", "../w5", {{"escaped.txt", "bad"}}},
        {"work id with a separator", "a/b", {{"escaped.txt", "bad"}}},
    };
    const QString cache = WorkController().getWorkCachePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkController controller;
        const QString zip = root() + QStringLiteral("/incoming/") + QString::fromLatin1(c.what).replace(' ', '_') +
                            QStringLiteral(".zip");
        if (c.entries.isEmpty()) {
            ASSERT_TRUE(crashWriteFile(zip, "PK-not-really"));
        } else {
            ASSERT_TRUE(crashWorkMakeZip(zip, c.entries));
        }
        CrashWorkSignals seen(&controller);
        controller.startWork(zip, c.workId);
        ASSERT_TRUE(crashWaitFor([&] { return seen.ended(); }));
        EXPECT_EQ(seen.events, (QStringList{"zipStart", "workError", "workEnd"}));
        EXPECT_TRUE(QFileInfo::exists(zip)) << "a failed archive stays";
        EXPECT_FALSE(controller.existWork(c.workId));
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/w5")));
        EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/orv_escaped_abs.txt")));
        EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/tmp/orv_escaped_abs.txt")));
    }
    // No work folder was left behind.
    for (const char* name : {"w1", "w2", "w3", "w4", "w5", "a", "ok.txt"})
        EXPECT_FALSE(QFileInfo::exists(cache + QLatin1Char('/') + QLatin1String(name))) << name;
}

TEST_F(CrashWorkTest, DraftExportNeedsEveryEngineDraft)
{
    // Stand-ins: the exporter below only passes the pointers on.
    alignas(8) static char draftA[8];
    alignas(8) static char draftB[8];
    OrvDraft* a = reinterpret_cast<OrvDraft*>(draftA);
    OrvDraft* b = reinterpret_cast<OrvDraft*>(draftB);
    orv::app::DraftModel first;
    first.setIntervalDraft(a);
    orv::app::DraftModel second;
    orv::app::DraftModel third;
    third.setIntervalDraft(b);

    struct Case {
        const char* what;
        QList<orv::app::DraftModel*> list;
        bool exporterResult;
        bool exported;
        bool completed;
    };
    const std::vector<Case> cases{
        {"second has no draft", {&first, &second, &third}, true, false, false},
        {"null entry", {&first, nullptr}, true, false, false},
        {"all drafts", {&first, &third}, true, true, true},
        {"export fails", {&third}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraftController controller;
        std::atomic<int> calls{0};
        QList<OrvDraft*> passed;
        QString passedPath;
        std::mutex mutex;
        controller.setExporter([&](const QList<OrvDraft*>& drafts, const QString& path) {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            passed = drafts;
            passedPath = path;
            return c.exporterResult;
        });
        QList<bool> results;
        QObject::connect(&controller, &DraftController::exportDraftCompleted, &controller,
                         [&](bool ok) { results << ok; });
        const QString target = root() + QStringLiteral("/out/pack 包.orvs");
        controller.exportDraft(c.list, target);
        ASSERT_TRUE(crashWaitFor([&] { return !results.isEmpty(); }));
        controller.waitForJob();
        QCoreApplication::processEvents();
        EXPECT_EQ(results, QList<bool>{c.completed});
        EXPECT_EQ(calls.load(), c.exported ? 1 : 0);
        if (c.exported) {
            QList<OrvDraft*> expected;
            for (auto* model : c.list)
                expected << model->getInternalDraft();
            EXPECT_EQ(passed, expected);
            EXPECT_EQ(passedPath, target);
        }
    }
}

} // namespace
} // namespace orv::test
