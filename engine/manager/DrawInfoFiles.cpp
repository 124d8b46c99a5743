// The draft folder as a whole: pending files of an interrupted older save,
// and deleting the draft with its side folders.
#include "DrawInfo.h"

#include "DraftsLog.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <climits>

namespace {

constexpr int kMinDraftPathExtra = 10;

// The "helper" file of the older two-phase save.
struct TmpHelperInfo {
    bool tmpValid = false;
    int ver = 0;
    bool tmpAutoValid = false;
};

// False when the file is there but is no JSON object (or cannot be read).
bool readHelper(const QString& path, TmpHelperInfo& helper)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    helper.tmpValid = o.value(QLatin1String("tmpValid")).toBool(false);
    helper.ver = o.value(QLatin1String("ver")).toInt(0);
    helper.tmpAutoValid = o.value(QLatin1String("tmpAutoValid")).toBool(false);
    return true;
}

bool writeHelper(const QString& path, const TmpHelperInfo& helper)
{
    QJsonObject o;
    o.insert(QLatin1String("tmpValid"), helper.tmpValid);
    o.insert(QLatin1String("ver"), helper.ver);
    o.insert(QLatin1String("tmpAutoValid"), helper.tmpAutoValid);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return FileHelper::commitWhole(file);
}

} // namespace

bool DrawInfo::recoverTmpFiles()
{
    unreadableParts.removeAll(QStringLiteral("helper"));
    unreadableParts.removeAll(QStringLiteral("info"));
    const QString helperPath = getFilePath(QStringLiteral("helper"));
    TmpHelperInfo helper;
    if (!readHelper(helperPath, helper)) {
        qCWarning(lcOrvDrafts) << "pending files left alone: helper is not a JSON object" << helperPath;
        unreadableParts << QStringLiteral("helper");
        return false;
    }
    auto drop = [this](std::initializer_list<const char*> names) {
        for (const char* name : names)
            QFile::remove(getFilePath(QLatin1String(name)));
    };
    if (!helper.tmpValid && !helper.tmpAutoValid) {
        drop({"paintTmp.dat", "brushTmp.dat", "paintTmp_as.dat", "brushTmp_as.dat", "tmp_info", "animTmp.dat"});
        return true;
    }

    bool moved = false;
    // A pending file replaces its target only when it holds something.
    auto moveOver = [&](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        for (const auto& [pending, target] : pairs) {
            const QString from = getFilePath(QLatin1String(pending));
            if (QFileInfo(from).size() <= 0)
                continue;
            if (!FileHelper::rename(from, getFilePath(QLatin1String(target)))) {
                qCWarning(lcOrvDrafts) << "recoverTmpFiles cannot move" << from << "; tried again at the next open";
                return false;
            }
            moved = true;
        }
        return true;
    };

    if (helper.tmpValid) {
        if (!moveOver({{"paintTmp.dat", "paint.dat"}, {"brushTmp.dat", "brush.dat"}, {"animTmp.dat", "anim.dat"}}))
            return false;
    } else {
        drop({"paintTmp.dat", "brushTmp.dat"});
    }
    if (helper.tmpAutoValid || (helper.tmpValid && helper.ver == 0)) {
        if (!moveOver({{"paintTmp_as.dat", "paint_as.dat"}, {"brushTmp_as.dat", "brush_as.dat"},
                       {"animTmp.dat", "anim.dat"}}))
            return false;
    } else {
        drop({"paintTmp_as.dat", "brushTmp_as.dat", "animTmp.dat"});
    }
    if (!moveOver({{"tmp_info", "info"}}))
        return false;

    if (moved) {
        const QString infoPath = getFilePath(QStringLiteral("info"));
        const QByteArray bytes = FileHelper::readAll(infoPath);
        ExportDraftInfo info;
        if (bytes.size() <= INT_MAX && info.ParseFromArray(bytes.constData(), int(bytes.size()))) {
            std::lock_guard<std::mutex> lock(infoMutex);
            exportInfo.Swap(&info);
        } else {
            qCWarning(lcOrvDrafts) << "recovered info does not parse; the draft keeps its info" << infoPath;
            unreadableParts << QStringLiteral("info");
        }
    }

    helper.tmpValid = false;
    helper.tmpAutoValid = false;
    if (!writeHelper(helperPath, helper))
        qCWarning(lcOrvDrafts) << "recoverTmpFiles cannot reset" << helperPath;
    return true;
}

int DrawInfo::writeRecordsTwoPhase(const std::vector<PendingRecord>& records)
{
    int failed = 0;
    for (const PendingRecord& r : records) {
        if (!FileHelper::writeToFile(getFilePath(QLatin1String(r.pending)), r.record)) {
            qCWarning(lcOrvDrafts) << "DrawInfo::save cannot write" << getFilePath(QLatin1String(r.pending));
            failed |= r.failBit;
        }
    }
    auto dropPending = [&] {
        for (const PendingRecord& r : records)
            QFile::remove(getFilePath(QLatin1String(r.pending)));
    };
    const QString helperPath = getFilePath(QStringLiteral("helper"));
    TmpHelperInfo helper;
    if (!readHelper(helperPath, helper))
        helper = TmpHelperInfo(); // not JSON: the commit below replaces it
    if (failed != 0) {
        dropPending();
        return failed;
    }
    // tmpValid of an older save's main pair stays as it was: those files
    // are not these.
    helper.tmpAutoValid = true;
    if (!writeHelper(helperPath, helper)) {
        dropPending();
        for (const PendingRecord& r : records)
            failed |= r.failBit;
        return failed;
    }
    // Committed: from here the new set is the draft's, whole or completed
    // by the next open.
    bool allMoved = true;
    for (const PendingRecord& r : records) {
        if (!FileHelper::rename(getFilePath(QLatin1String(r.pending)), getFilePath(QLatin1String(r.target)))) {
            qCWarning(lcOrvDrafts) << "DrawInfo::save cannot move" << r.pending << "over" << r.target;
            failed |= r.failBit;
            allMoved = false;
        }
    }
    if (allMoved) {
        // A missing "helper" reads as all flags clear.
        helper.tmpAutoValid = false;
        const bool reset = helper.tmpValid || helper.ver != 0 ? writeHelper(helperPath, helper)
                                                              : QFile::remove(helperPath);
        if (!reset)
            qCWarning(lcOrvDrafts) << "DrawInfo::save cannot reset" << helperPath;
    }
    return failed;
}

void DrawInfo::deleteFolder()
{
    QString id;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        id = QString::fromStdString(exportInfo.foldername());
    }
    qCInfo(lcOrvDrafts) << "DrawInfo::deleteFolder" << id;
    // The id comes from a record: it names side folders only as one plain
    // folder name.
    if (orv::paths::isPlainFileName(id)) {
        const QString draftLogs = orv::paths::underWorkRoot(QStringLiteral("cache2/draftLog"));
        for (const QString& side : {orv::paths::referencesDir(), draftLogs}) {
            const QString path = orv::paths::pathInsideFolder(side, id);
            if (!path.isEmpty())
                FileHelper::deletePath(path);
        }
    }
    if (id.isEmpty() || folderPath.isEmpty())
        return;
    const QString drafts = QDir::cleanPath(QDir::current().absoluteFilePath(orv::paths::draftsDir()));
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(folderPath));
    if (!orv::paths::isInsideFolder(folder, drafts) || folder.size() <= drafts.size() + kMinDraftPathExtra) {
        qCWarning(lcOrvDrafts) << "DrawInfo::deleteFolder refused: not a draft folder inside drafts" << folderPath;
        return;
    }
    FileHelper::deletePath(folder);
}
