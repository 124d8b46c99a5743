// Importing a brush file of N small brushes into a new package, through the
// brush manager's import entry: the file is read, each record becomes a
// preset and a user brush with an id checked against the library and a sort
// index after the package's last brush, and both sets are stored. The time
// per brush should stay flat as N grows (the complexity fit reports O(N)).
//
// Each import runs on a fresh work root and library, so that earlier
// imports do not grow the library it is checked against.
#include "BrushManager.h"
#include "BrushShareHelper.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"
#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

QJsonObject plainBrushJson(const QString& id)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), id);
    o.insert(QStringLiteral("width"), 10.0);
    o.insert(QStringLiteral("buildin"), true);
    return o;
}

// The smallest built-in library the manager starts with: one package of one
// brush, and the selection-stroke brush.
QJsonDocument smallLibraryResource(const QString& path)
{
    if (path == QLatin1String("brushpkgs/pkg0/setting")) {
        QJsonObject pkg;
        pkg.insert(QStringLiteral("id"), QStringLiteral("o0w3LQlFSgWl70K-oJcJtg="));
        pkg.insert(QStringLiteral("folderName"), QStringLiteral("pkg"));
        pkg.insert(QStringLiteral("name"), QStringLiteral("built-in"));
        pkg.insert(QStringLiteral("version"), 1);
        pkg.insert(QStringLiteral("buildin"), true);
        pkg.insert(QStringLiteral("brushesDefaultJson"), QJsonArray{plainBrushJson(QStringLiteral("builtinBrush"))});
        return QJsonDocument(pkg);
    }
    if (path == QLatin1String("brushpkgs/pkg0/selection_area_stroke_brush.txt"))
        return QJsonDocument(plainBrushJson(QStringLiteral("selection")));
    return {};
}

// A library on a work root of its own; background jobs are dropped.
BrushManager* startLibrary(const QString& root)
{
    orv::paths::setWorkRootPath(root);
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    // Never freed: brush objects outlive their manager by design.
    auto* manager = new BrushManager(&smallLibraryResource, [](int64_t, std::function<void()>) {});
    engineServices().brushManager = [manager]() -> IOrvBrushManager* { return manager; };
    manager->onInit();
    return manager;
}

// A brush file of count small brushes, written once per size.
QString writeBrushFile(const QString& folder, int count)
{
    QList<BrushWraper*> brushes;
    for (int i = 0; i < count; ++i) {
        BrushWraper* w = BrushWraper::createNew();
        w->brush->set_name("brush");
        w->brush->set_width(12.0f);
        brushes << w;
    }
    const QString path = folder + QStringLiteral("/brushes-%1.bru").arg(count);
    const bool written = BrushShareHelper::exportBrushes(brushes, path, 1);
    qDeleteAll(brushes);
    return written ? path : QString();
}

void BM_ImportBrushFile(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir files;
    const QString path = writeBrushFile(files.path(), count);
    if (path.isEmpty()) {
        state.SkipWithError("brush file not written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<QTemporaryDir>();
        BrushManager* manager = startLibrary(root->path());
        QList<QPair<QString, QString>> errors;
        QList<QString> ids;
        state.ResumeTiming();
        const bool imported = manager->importBrushes(path, nullptr, errors, ids);
        state.PauseTiming();
        if (!imported || ids.size() != count)
            state.SkipWithError("import failed");
        root.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportBrushFile)
    ->RangeMultiplier(2)
    ->Range(1000, BrushShareHelper::kMaxBrushRecords)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
