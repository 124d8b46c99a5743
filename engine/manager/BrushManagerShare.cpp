// Moving brushes between the library and files: export into a brush file,
// the salix-leaf file test, and the imports of brush files into a package.
#include "BrushManager.h"

#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushShareHelper.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"

#include "BrushModel.pb.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

constexpr int kLineTypeBrush = 1;
constexpr int kLineTypeLeaf = 5;

QString errorList(const QList<QPair<QString, QString>>& errors)
{
    QStringList parts;
    for (const auto& e : errors)
        parts << e.first + QLatin1Char(':') + e.second;
    return parts.join(QLatin1Char(';'));
}

// Ids become file names (thumbnails): an id from a file is kept only when it
// has the form the library makes, base64url with optional padding or hex.
bool isWellFormedId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,64}={0,2}$"));
    return form.match(id).hasMatch();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Every id the library holds, preset and user side; taken once per import
// so that each record is checked in constant time.
QSet<QString> libraryBrushIds(const BrushManager& manager)
{
    QSet<QString> ids;
    for (BrushPackageEntity* pkg : manager.packageEntities()) {
        for (const QList<BrushWraper*>* list :
             {&pkg->presetBrushes, &pkg->presetEraserBrushes, &pkg->userBrushes, &pkg->userEraserBrushes}) {
            for (BrushWraper* w : *list) {
                if (w && w->brush)
                    ids.insert(brushIdOf(w));
            }
        }
    }
    return ids;
}

void importFailed(const char* branch, const QString& path, const QString& reason)
{
    qCWarning(lcOrvBrush).noquote() << "[BrushImport][Error]" << "branch=" + QString::fromLatin1(branch)
                                    << "path=" + path << "reason=" + reason;
}

// Photoshop brush files go into new packages of their own, whatever
// package the caller names. Every brush that could not be made is named,
// and a partial import ends with the summary under the file's name.
bool importPsBrushes(BrushManager& manager, const QString& path, const QString& file,
                     QList<QPair<QString, QString>>& errors, QList<QString>& ids)
{
    QList<BrushWraper*> made;
    QString message;
    QList<std::pair<QString, QString>> failures;
    const bool ok = BrushShareHelper::importPsBrushes(manager, file, made, message, failures);
    for (const auto& f : failures)
        errors.append({f.first, f.second});
    for (BrushWraper* w : std::as_const(made))
        ids << brushIdOf(w);
    const QString baseName = QFileInfo(file).completeBaseName();
    if (!ok) {
        errors.append({baseName, message});
        importFailed("import_abr", path, message);
    } else if (!failures.isEmpty() || message.contains(QStringLiteral("失败"))) {
        errors.append({baseName, message});
    }
    qCInfo(lcOrvBrush).noquote() << "importPsBrushes" << path << "ok=" + QString(ok ? "true" : "false")
                                 << "count=" + QString::number(made.size()) << errorList(errors);
    return ok;
}

// Every brush file import: reads the records and makes each a preset and a
// user brush of the target package (a new one when none is given).
bool importBrushesInternal(BrushManager& manager, const QString& path, IOrvBrushPackage* package,
                           QList<QPair<QString, QString>>& errors, QList<QString>& ids)
{
    const QString local = orv::paths::urlToLocalPath(path);
    const QString file = orv::paths::resolveReferPath(local);
    if (local.endsWith(QStringLiteral(".abr"), Qt::CaseInsensitive))
        return importPsBrushes(manager, path, file, errors, ids);

    QList<Brush*> records;
    const int lineType = BrushShareHelper::importBrushes(file, records, errors);
    qCInfo(lcOrvBrush).noquote() << "[BrushImport][ParseResult]" << "path=" + path
                                 << "lineTypeResult=" + QString::number(lineType)
                                 << "parsedBrushCount=" + QString::number(records.size())
                                 << "errorCount=" + QString::number(errors.size()) << "errors=" + errorList(errors);
    if (lineType < 0) {
        qDeleteAll(records);
        importFailed("parse_brush_file", path, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "引擎解析画笔文件失败")));
        return false;
    }
    const QString baseName = QFileInfo(local).completeBaseName();
    if (records.isEmpty()) {
        const QString reason = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未解析到任何画笔数据"));
        if (errors.isEmpty())
            errors.append({baseName, reason});
        importFailed("empty_parsed_brushes", path, reason);
        return false;
    }
    auto* target = static_cast<BrushPackageEntity*>(package);
    if (!target)
        target = static_cast<BrushPackageEntity*>(manager.createNewPkg(
            QStringLiteral("新建笔刷组"), local.endsWith(QStringLiteral(".lbru"), Qt::CaseInsensitive)));
    if (!target) {
        qDeleteAll(records);
        const QString reason = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建目标笔刷组失败"));
        errors.append({baseName, reason});
        importFailed("create_target_package", path, reason);
        return false;
    }

    QList<BrushWraper*> presets;
    QList<BrushWraper*> users;
    // Both taken once and kept up to date, so that the import stays linear
    // in the number of records.
    QSet<QString> taken = libraryBrushIds(manager);
    int32_t highestIndex = std::numeric_limits<int32_t>::min();
    for (BrushWraper* w : std::as_const(target->userBrushes)) {
        if (w && w->brush)
            highestIndex = std::max(highestIndex, w->brush->sortindex());
    }
    for (Brush* record : std::as_const(records)) {
        BrushWraper* preset = BrushWraper::wrap(record, false);
        const QString id = QString::fromStdString(record->id());
        if (!isWellFormedId(id) || taken.contains(id)) {
            const QString fresh = newId();
            qCInfo(lcOrvBrush) << "【BrushManager】 imported brush" << id << "takes the new id" << fresh;
            record->set_id(fresh.toStdString());
        }
        taken.insert(QString::fromStdString(record->id()));
        record->set_pkgid(target->m_id.toStdString());
        record->set_buildin(false);
        // Spaced after the last brush, so the imported ones never share an
        // index with it.
        const int32_t sortIndex =
            std::max(int32_t(target->userBrushes.size()), highestIndex) + BrushManager::kSortStep;
        record->set_sortindex(sortIndex);
        highestIndex = std::max(highestIndex, sortIndex);
        preset->refreshAssistWraper();
        preset->refreshStrokeWraper();
        target->presetBrushes.append(preset);

        BrushWraper* user = BrushWraper::createNew();
        *user->brush = *record;
        user->refreshAssistWraper();
        user->refreshStrokeWraper();
        target->userBrushes.append(user);
        presets << preset;
        users << user;
        ids << brushIdOf(preset);
    }
    Database* db = Database::getInstance();
    db->addOrUpdateBrushes(presets, true);
    db->addOrUpdateBrushes(users, false);
    qCInfo(lcOrvBrush) << "【BrushManager】 imported" << presets.size() << "brushes into" << target->m_id;
    return true;
}

} // namespace

bool BrushManager::exportBrushes(QList<IOrvBrush*> brushes, QString path)
{
    QList<BrushWraper*> list;
    int lineType = kLineTypeBrush;
    for (IOrvBrush* b : std::as_const(brushes)) {
        auto* w = static_cast<BrushWraper*>(b);
        if (!w || !w->brush)
            continue;
        BrushPackageEntity* pkg = packageById(w->getPackageId());
        const int own = pkg && pkg->isSalixLeaf() ? kLineTypeLeaf : kLineTypeBrush;
        if (!list.isEmpty() && own != lineType) {
            qCWarning(lcOrvBrush) << "【BrushManager】 exportBrushes refused: salix-leaf and other brushes mixed"
                                  << path;
            return false;
        }
        lineType = own;
        list << w;
    }
    const QString file = orv::paths::resolveReferPath(orv::paths::urlToLocalPath(path));
    return BrushShareHelper::exportBrushes(list, file, lineType);
}

bool BrushManager::isVidavOdevArivuFile(QString path)
{
    const int lineType = BrushShareHelper::readFileLineType(path);
    return lineType == 4 || lineType == 5;
}

bool BrushManager::importBrushes(QString path, IOrvBrushPackage* package, QList<QPair<QString, QString>>& errors,
                                 QList<QString>& ids)
{
    return importBrushesInternal(*this, path, package, errors, ids);
}

bool BrushManager::importMarketBrushes(QString path, IOrvBrushPackage* package,
                                       QList<QPair<QString, QString>>& errors, QList<QString>& ids)
{
    return importBrushesInternal(*this, path, package, errors, ids);
}
