// File paths of a brush's icon, texture and shape images, and taking a
// texture or shape from a file the user picked.
#include "BrushWraper.h"

#include "BrushLog.h"
#include "EnginePaths.h"
#include "common/ImageHelpers.h"

#include "BrushModel.pb.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kPickedImageMaxSide = 1024;

// A stored image name resolved as a built-in resource or a file inside the
// work-root folder. Names come from records that may have been imported, so
// one that would leave the folder (absolute, "..") gives an empty path.
QString resolveImageName(const QString& stored, const QString& folderName)
{
    const QString local = orv::paths::urlToLocalPath(stored);
    if (orv::paths::isResourcePathOrBrushKey(local))
        return orv::paths::brushKeyToResourcePath(local);
    const QString path = orv::paths::pathInsideFolder(orv::paths::underWorkRoot(folderName), local);
    if (path.isEmpty())
        qCWarning(lcOrvBrush) << "brush image name refused: it leaves the" << folderName << "folder:" << stored;
    return path;
}

QString imagePathOf(const std::string& stored)
{
    if (stored.empty())
        return {};
    return resolveImageName(QString::fromStdString(stored), QStringLiteral("textures"));
}

// A file the user picked: an absolute local path (a drive path, or this
// platform's absolute form).
bool isPickedLocalFile(const QString& path)
{
    if (path.startsWith(QLatin1String(":/")))
        return false;
    return (orv::paths::isDriveAbsolutePath(path) || QDir::isAbsolutePath(path)) && QFileInfo(path).isFile();
}

// Copies the image into "textures" as a PNG named by the current time; the
// bare name, or empty when the image cannot be read or saved.
QString copyIntoTextures(const QString& source)
{
    const QImage image =
        loadScaledImage(orv::paths::resolveReferPath(source), kPickedImageMaxSide, kPickedImageMaxSide);
    if (image.isNull()) {
        qCWarning(lcOrvBrush) << "picked brush image cannot be read:" << source;
        return {};
    }
    const QDir folder(orv::paths::underWorkRoot(QStringLiteral("textures")));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return {};
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString name = QString::number(stamp);
    while (QFileInfo::exists(folder.filePath(name)))
        name = QString::number(++stamp);
    if (!image.save(folder.filePath(name), "PNG")) {
        qCWarning(lcOrvBrush) << "picked brush image cannot be saved:" << folder.filePath(name);
        return {};
    }
    return name;
}

} // namespace

QString BrushWraper::getBrushIconPath() const
{
    QString stored = brush ? QString::fromStdString(brush->iconpath()) : QString();
    if (stored.isEmpty())
        stored = QStringLiteral("icons/qb");
    return resolveImageName(stored, QStringLiteral("brushIcons"));
}

QString getBrushTexturePath(const Brush* brush)
{
    return brush ? imagePathOf(brush->texpath()) : QString();
}

QString getBrushMaskTexturePath(const Brush* brush)
{
    return brush ? imagePathOf(brush->masktexpath()) : QString();
}

void BrushWraper::setTexturePath(const QString& path)
{
    setImagePath(path, false);
}

void BrushWraper::setMaskTexturePath(const QString& path)
{
    setImagePath(path, true);
}

void BrushWraper::setImagePath(const QString& path, bool mask)
{
    if (!brush)
        return;
    auto store = [&](const QString& value) {
        if (mask)
            brush->set_masktexpath(value.toStdString());
        else
            brush->set_texpath(value.toStdString());
    };
    if (path.isEmpty()) {
        store(QString());
        return;
    }
    const QString local = orv::paths::urlToLocalPath(path);
    if (orv::paths::isResourcePathOrBrushKey(local)) {
        store(orv::paths::resourcePathToBrushKey(local));
        return;
    }
    if (!isPickedLocalFile(local))
        return;
    const QString name = copyIntoTextures(local);
    if (!name.isEmpty())
        store(name);
}
