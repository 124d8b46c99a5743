// Draft packages through the import that reads them into new drafts: the
// archive, each entry's header and index record and the files it places.
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftRuntime.h"
#include "EnginePaths.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <deque>

namespace {

QTemporaryDir& workRoot()
{
    static QTemporaryDir root;
    return root;
}

// The catalogue's IO jobs run after each input, on this thread; delayed
// ones (expiry sweeps) are dropped.
std::deque<orv::drafts::Job>& jobs()
{
    static std::deque<orv::drafts::Job> queue;
    return queue;
}

void runJobs()
{
    while (!jobs().empty()) {
        orv::drafts::Job job = std::move(jobs().front());
        jobs().pop_front();
        job();
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

OrvDraft* makeDraft(DraftManager* manager, const QString& title, const QList<std::pair<QString, QByteArray>>& files)
{
    NewDraftParams params;
    params.title = title;
    params.width = 640;
    params.height = 480;
    auto* draft = dynamic_cast<DraftEntity*>(manager->createDraft(&params, nullptr));
    if (!draft)
        return nullptr;
    for (const auto& [name, bytes] : files)
        writeFile(draft->getPath() + QLatin1Char('/') + name, bytes);
    return draft;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::fuzz::startApplication<QCoreApplication>();
    orv::fuzz::quietProtobufUtf8Lines();
    orv::paths::setWorkRootPath(workRoot().path());
    orv::paths::createWorkFolders();
    orv::drafts::setGlobalIoPoster([](int64_t delay, orv::drafts::Job job) {
        if (delay <= 0)
            jobs().push_back(std::move(job));
    });
    Database::getInstance()->onInit();
    DraftManager* manager = DraftManager::getInstance();
    DraftManager::services() = DraftManager::defaultServices();
    manager->getRootFolder();
    runJobs();

    QByteArray layer(90, '\0');
    for (int i = 0; i < layer.size(); ++i)
        layer[i] = char(i * 37);
    OrvDraft* small = makeDraft(manager, QStringLiteral("small"),
                                {{QStringLiteral("paint.dat"), QByteArray(40, '\x11')},
                                 {QStringLiteral("layers/L1"), layer},
                                 {QStringLiteral("cover"), pngBytes(6, 4)}});
    OrvDraft* other = makeDraft(manager, QStringLiteral("其他"), {{QStringLiteral("paint.dat"), QByteArray(12, '\x22')}});
    std::vector<QByteArray> seeds;
    const QString one = workRoot().filePath(QStringLiteral("one.orv"));
    const QString two = workRoot().filePath(QStringLiteral("two.orv"));
    if (small && manager->exportDraft({small}, one, false)) {
        seeds.push_back(readFile(one));
        // The entry alone: the import reads a bare entry too, and every
        // mutation then reaches its header and index.
        QuaZip zip(one);
        if (zip.open(QuaZip::mdUnzip) && zip.goToFirstFile()) {
            QuaZipFile entry(&zip);
            if (entry.open(QIODevice::ReadOnly))
                seeds.push_back(entry.readAll());
        }
    }
    if (small && other && manager->exportDraft({small, other}, two, false))
        seeds.push_back(readFile(two));
    orv::fuzz::writeSeeds(seeds);
    QList<OrvDraft*> made;
    for (OrvDraft* d : {small, other})
        if (d)
            made << d;
    manager->deleteFromDisk({}, made);
    runJobs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DraftManager* manager = DraftManager::getInstance();
    const ImportOrvResult result = manager->importOrvFile(orv::fuzz::inputFile(data, size), nullptr);
    runJobs();
    // The catalogue keeps a deleted draft's object for the rest of the
    // session (the host may still hold it): each import that succeeds adds
    // a few kilobytes to the process for good.
    if (!result.drafts.isEmpty())
        manager->deleteFromDisk({}, result.drafts);
    runJobs();
    return 0;
}
