// Photoshop brush files into the brush library: one new package per brush
// set, one brush per converted record, the images copied into the library's
// texture folder under the digest of their content.
#include "BrushShareHelper.h"

#include "AbrLoad.h"
#include "BrushLog.h"
#include "BrushManager.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"
#include "FileHelper.h"

#include "BrushModel.pb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// A library image exists and holds something.
bool abrFileHasBytes(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Copies the work-folder image to the library under its library name. A
// library file that is already there has the same digest, hence the same
// bytes, and is kept.
bool abrCopyImage(const QString& source, const QString& target)
{
    if (!abrFileHasBytes(source))
        return false;
    if (abrFileHasBytes(target))
        return true;
    QFile in(source);
    QFile out(target);
    if (!FileHelper::copyData(in, out)) {
        out.close();
        QFile::remove(target);
        return false;
    }
    out.close();
    return abrFileHasBytes(target);
}

// The library name of a work-folder image: its digest, or a fresh name kept
// for later records. An empty digest (the image could not be read back)
// counts as none.
QString abrLibraryName(QMap<QString, QString>& names, const QString& reference)
{
    const QString known = names.value(reference);
    if (!known.isEmpty())
        return known;
    const QString fresh = QUuid::createUuid().toString(QUuid::Id128);
    names.insert(reference, fresh);
    return fresh;
}

} // namespace

bool BrushShareHelper::importPsBrushes(BrushManager& manager, const QString& path, QList<BrushWraper*>& brushes,
                                       QString& message, QList<std::pair<QString, QString>>& failures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法读取笔刷文件，导入失败！"));
        return false;
    }
    if (file.size() > kMaxFileSize) {
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷文件太大，导入失败！"));
        qCWarning(lcOrvBrush) << "importPsBrushes" << path << "too big size=" << file.size();
        return false;
    }
    qCInfo(lcOrvBrush) << "importPsBrushes" << path << "size=" << file.size();

    const QString work = orv::paths::genNewTmpFilePath();
    // The work folder is the import's own and goes with it.
    struct WorkFolder {
        QString path;
        ~WorkFolder() { QDir(path).removeRecursively(); }
    } workFolder{work};

    std::unique_ptr<AbrLoadResult> result = AbrLoad::load(&file, work, &message);
    if (!result)
        return false;
    for (const QString& name : std::as_const(result->failed))
        failures.append({name, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷数据无法读取"))});

    const QString textures = getTexturesPath();
    QDir().mkpath(textures);
    const QString baseName = QFileInfo(path).completeBaseName();
    int made = 0;
    if (result->declaredCount > 0) {
        for (AbrBrushGroup& group : result->groups) {
            if (group.brushes.empty())
                continue;
            QList<Brush*> records = AbrLoad::toBrushes(group.brushes, result->transparentIds);
            if (records.isEmpty())
                continue;
            auto* pkg = static_cast<BrushPackageEntity*>(
                manager.createNewPkg(group.name.isEmpty() ? baseName : group.name, false));
            if (!pkg) {
                qDeleteAll(records);
                continue;
            }
            QList<BrushWraper*> madeHere;
            QList<BrushWraper*> presets;
            for (Brush* record : std::as_const(records)) {
                const QString name = QString::fromStdString(record->name());
                const QString label = name.isEmpty() ? QStringLiteral("#%1").arg(made + failures.size() + 1) : name;

                // The tip is what the brush is: without its image the brush
                // would paint a plain round dab, so it is not made.
                const QString tip = QString::fromStdString(record->masktexpath());
                if (!tip.isEmpty()) {
                    const QString library = abrLibraryName(result->names, tip);
                    if (!abrCopyImage(QDir(work).filePath(tip), QDir(textures).filePath(library))) {
                        failures.append({label, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔尖图像无法读取"))});
                        continue;
                    }
                    record->set_masktexpath(library.toStdString());
                }
                // A texture or a dual tip that is missing only switches that
                // part off.
                const QString texture = QString::fromStdString(record->texpath());
                if (!texture.isEmpty()) {
                    const QString library = abrLibraryName(result->names, texture);
                    if (abrCopyImage(QDir(work).filePath(texture), QDir(textures).filePath(library))) {
                        record->set_texpath(library.toStdString());
                    } else {
                        record->set_texpath("");
                        record->set_usetex(false);
                    }
                }
                if (record->has_dualbrush()) {
                    Brush* second = record->mutable_dualbrush();
                    const QString dualTip = QString::fromStdString(second->masktexpath());
                    if (!dualTip.isEmpty()) {
                        const QString library = abrLibraryName(result->names, dualTip);
                        if (abrCopyImage(QDir(work).filePath(dualTip), QDir(textures).filePath(library))) {
                            second->set_masktexpath(library.toStdString());
                        } else {
                            second->set_masktexpath("");
                            second->set_useshape(false);
                        }
                    }
                }

                BrushWraper* templ = BrushWraper::wrap(record, true);
                auto* user = static_cast<BrushWraper*>(manager.createNewBrush(templ, pkg, name, QString(), false));
                releaseBrushWraper(templ);
                if (!user) {
                    failures.append({label, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建画笔失败"))});
                    continue;
                }
                brushes.append(user);
                madeHere.append(user);
                presets.append(pkg->presetBrushes.isEmpty() ? user : pkg->presetBrushes.last());
                ++made;
            }
            qDeleteAll(records);
            if (!madeHere.isEmpty()) {
                // One call per table for the whole set.
                Database* db = Database::getInstance();
                db->addOrUpdateBrushes(presets, true);
                db->addOrUpdateBrushes(madeHere, false);
            }
        }
    }

    const int total = result->declaredCount;
    if (made == 0) {
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入画笔失败"));
        return false;
    }
    if (total <= 0 || total - made <= 0)
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "成功导入%1个画笔")).arg(made);
    else
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "成功导入%1个画笔，失败%2个画笔")).arg(made).arg(total - made);
    qCInfo(lcOrvBrush) << "importPsBrushes" << path << message;
    return true;
}
