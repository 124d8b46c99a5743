#include "manager/CloudDeskItem.h"

#include "component/BrushModel.h"
#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"
#include "manager/OssManager.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace orv::app {

namespace {

constexpr int kDeskCoverMaxSide = 500;
constexpr int kDeskCoverQuality = 95;
constexpr int kDeskUnknownImageSide = 300;
constexpr int kDeskUnknownIconSide = 100;

// A name in folder built from stem and suffix that no file has yet: two items
// within the same second or millisecond must not overwrite each other.
QString deskFreeName(const QString& folder, const QString& stem, const QString& suffix)
{
    QString candidate = folder + QLatin1Char('/') + stem + suffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + stem + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

bool deskMakeFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

// Fills md5 and size; false with the error text when the file is unusable.
bool deskHashFile(CloudDeskPrepared& item)
{
    if (!QFileInfo::exists(item.localFilePath)) {
        qWarning().noquote() << "文件不存在:" << item.localFilePath;
        item.error = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件不存在 %1")).arg(item.localFilePath);
        return false;
    }
    item.md5 = CloudDeskSteps::getMd5(item.localFilePath);
    if (item.md5.isEmpty()) {
        item.error = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "获取文件MD5值失败"));
        return false;
    }
    item.fileSize = QFileInfo(item.localFilePath).size();
    return true;
}

CloudDeskPrepared deskPrepareImage(const CloudDeskSource& source)
{
    CloudDeskPrepared item;
    QString path = source.imagePath;
    if (!QFileInfo(path).isFile()) {
        item.error = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件不存在 %1")).arg(path);
        return item;
    }
    const QImage image(path);
    if (image.isNull()) {
        qWarning().noquote() << "Could not load image:" << path;
        item.coverWidth = kDeskUnknownImageSide;
        item.coverHeight = kDeskUnknownImageSide;
    } else {
        const QString folder = CloudDeskSteps::workFolder();
        if (deskMakeFolder(folder)) {
            const QString copy = deskFreeName(folder, QString::number(QDateTime::currentMSecsSinceEpoch()),
                                              OssManager::pictureSuffix(path));
            if (QFile::copy(path, copy)) {
                qDebug().noquote() << "复制成功  outPath= " << copy;
                path = copy;
            }
        }
        item.coverWidth = image.width();
        item.coverHeight = image.height();
    }
    item.fileName = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图片文件"));
    item.localFilePath = path;
    item.localCoverPath = path;
    // The reported cover size stays the picture's own.
    if (!image.isNull() && (image.width() > kDeskCoverMaxSide || image.height() > kDeskCoverMaxSide))
        item.localCoverPath = CloudDeskSteps::compressImg(image, path, kDeskCoverMaxSide);
    item.ok = deskHashFile(item);
    return item;
}

CloudDeskPrepared deskPrepareExport(const CloudDeskSource& source, const CloudDeskExporters& exporters)
{
    CloudDeskPrepared item;
    const bool brush = source.cate != CloudDeskCate::Draft;
    if (brush ? source.brush.isNull() : source.draft.isNull()) {
        item.error = brush ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷已不存在")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿已不存在"));
        return item;
    }
    const QString folder = CloudDeskSteps::workFolder();
    deskMakeFolder(folder);
    QString file;
    if (brush)
        file = folder + (source.cate == CloudDeskCate::LeafBrush ? QStringLiteral("/tem_brush.lbru")
                                                                  : QStringLiteral("/tem_brush.bru"));
    else
        file = folder + QStringLiteral("/tem_draft.orv");
    // The previous item's export must not pass for this one's.
    QFile::remove(file);
    const bool ok = brush ? (exporters.brush && exporters.brush(source.brush.data(), file))
                          : (exporters.draft && exporters.draft(source.draft.data(), file));
    qInfo().noquote() << (brush ? "导出笔刷：" : "导出草稿：") << ok << (brush ? " 笔刷name= " : " 草稿name= ")
                      << source.name;
    if (!ok || !QFileInfo(file).isFile()) {
        item.error = brush ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导出笔刷失败")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导出草稿失败"));
        return item;
    }
    item.fileName = source.name;
    item.localFilePath = file;
    item.localCoverPath = CloudDeskSteps::materialiseCover(source.coverPath);
    if (brush) {
        const QSize size = QImageReader(item.localCoverPath).size();
        const bool known = !item.localCoverPath.isEmpty() && QFileInfo(item.localCoverPath).isFile();
        item.coverWidth = known && size.width() > 0 ? size.width() : kDeskUnknownIconSide;
        item.coverHeight = known && size.height() > 0 ? size.height() : kDeskUnknownIconSide;
    } else {
        item.coverWidth = source.coverWidth > 0 ? source.coverWidth : kDeskUnknownImageSide;
        item.coverHeight = source.coverHeight > 0 ? source.coverHeight : kDeskUnknownImageSide;
    }
    item.ok = deskHashFile(item);
    return item;
}

} // namespace

UploadData::UploadData(QObject* parent) : QObject(parent)
{
    qDebug().noquote() << "UploadData initialized with parent:"
                       << (parent ? parent->objectName() : QStringLiteral("nullptr"));
}

int UploadData::count() const
{
    switch (cate) {
    case CloudDeskCate::Brush:
    case CloudDeskCate::LeafBrush:
        return int(brushList.size());
    case CloudDeskCate::Image:
        return int(filePaths.size());
    case CloudDeskCate::Draft:
        return int(draftList.size());
    default:
        return 0;
    }
}

void UploadData::clearItem()
{
    md5.clear();
    fileSize = 0;
    coverWidth = 0;
    coverHeight = 0;
    coverUrl.clear();
    ossFilePath.clear();
    fileName.clear();
    localFilePath.clear();
    localCoverPath.clear();
}

namespace CloudDeskSteps {

QString workFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/cloud");
}

QString coverCacheFolder()
{
    return SettingsHelper::instance()->rootDir() + QStringLiteral("/storage/cloud");
}

QString getMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "无法打开文件:" << path;
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block;
    block.resize(4096);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), got));
    }
    const QByteArray digest = hash.result();
    return digest.size() == 16 ? QString::fromLatin1(digest.toHex()) : QString();
}

QString compressImg(const QImage& image, const QString& path, int maxSide)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return path;
    const double factor = std::min(double(maxSide) / image.width(), double(maxSide) / image.height());
    const QImage scaled = image.scaled(int(factor * image.width()), int(factor * image.height()),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString folder = coverCacheFolder();
    if (!deskMakeFolder(folder))
        return path;
    const QString out =
        deskFreeName(folder, QString::number(QDateTime::currentSecsSinceEpoch()), QStringLiteral(".jpg"));
    const bool ok = scaled.save(out, "JPG", kDeskCoverQuality);
    qDebug().noquote() << "压缩图片 " << ok << "  path= " << out;
    return ok ? out : path;
}

QString materialiseCover(const QString& path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return path;
    const QImage picture(path);
    if (picture.isNull())
        return QString();
    const QString folder = workFolder();
    if (!deskMakeFolder(folder))
        return QString();
    const QString out = folder + QStringLiteral("/tem_brush_cover.png");
    return picture.save(out, "PNG") ? out : QString();
}

CloudDeskPrepared prepare(const CloudDeskSource& source, const CloudDeskExporters& exporters)
{
    if (source.cate == CloudDeskCate::Image)
        return deskPrepareImage(source);
    return deskPrepareExport(source, exporters);
}

int coverKeyType(int cate)
{
    switch (cate) {
    case CloudDeskCate::Brush:
    case CloudDeskCate::LeafBrush:
        return 1;
    case CloudDeskCate::Image:
        return 3;
    default:
        return 5;
    }
}

int fileKeyType(int cate)
{
    return coverKeyType(cate) + 1;
}

int tagType(int cate)
{
    switch (cate) {
    case CloudDeskCate::Brush:
    case CloudDeskCate::LeafBrush:
        return 11;
    case CloudDeskCate::Image:
        return 10;
    default:
        return 9;
    }
}

CloudDeskStored store(OssManager* oss, int cate, int bucketKind, const QString& localFilePath,
                      const QString& localCoverPath, const StepProgress& progress,
                      const std::function<bool()>& stopped)
{
    CloudDeskStored stored;
    const auto uploadWithSteps = [&](const QString& local, const QString& key, double base, double span) {
        UploadProgressCallable callable;
        QObject::connect(
            &callable, &UploadProgressCallable::progress, &callable,
            [&](qulonglong, qlonglong transferred, qlonglong total, void*) {
                if (total > 0)
                    progress(base + span * double(transferred * 100 / total) / 100.0);
            },
            Qt::DirectConnection);
        return oss->uploadFile(local, tagType(cate), bucketKind, key, &callable);
    };

    progress(12);
    qDebug().noquote() << "封面地址: " << localCoverPath;
    if (localCoverPath.isEmpty() || !QFileInfo(localCoverPath).isFile()) {
        qDebug() << "没有封面";
    } else {
        // The cover's key follows the item's file, not the cover picture.
        const QString key = oss->getTargetPath(localFilePath, coverKeyType(cate));
        if (stopped())
            return stored;
        const bool exists = !key.isEmpty() && oss->checkObjectExist(bucketKind, key);
        qDebug() << "oss是否存在相同的封面: " << exists;
        progress(16);
        if (exists) {
            stored.coverUrl = key;
        } else if (!key.isEmpty() && !stopped()) {
            progress(20);
            if (uploadWithSteps(localCoverPath, key, 20, 30))
                stored.coverUrl = key;
        }
        qDebug().noquote() << "封面 : " << stored.coverUrl;
    }

    progress(50);
    const QString key = oss->getTargetPath(localFilePath, fileKeyType(cate));
    stored.ossFilePath = key;
    if (key.isEmpty() || stopped())
        return stored;
    const bool exists = oss->checkObjectExist(bucketKind, key);
    qDebug().noquote() << "上传文件在oss中是否存在：" << exists << "  ossFilePath= " << key;
    if (exists) {
        progress(90);
        stored.fileOk = true;
        return stored;
    }
    if (stopped())
        return stored;
    stored.fileOk = uploadWithSteps(localFilePath, key, 50, 40);
    qDebug() << "上传文件完成 " << stored.fileOk;
    if (stored.fileOk)
        progress(92);
    return stored;
}

} // namespace CloudDeskSteps

} // namespace orv::app
