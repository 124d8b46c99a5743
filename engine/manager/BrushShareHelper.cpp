// Writing and reading brush files. The reader takes files from anywhere (a
// download, a shared folder): every length is checked against the file and
// the record before anything is read or allocated, and names taken from a
// record never leave their folder.
#include "BrushShareHelper.h"

#include "BrushLog.h"
#include "BrushWraper.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"

#include "BrushModel.pb.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

const char kMagic[6] = {'o', 'r', 'v', 'b', 'r', 'u'};
constexpr int kFirstVersionWithSecondBrush = 6;
constexpr int kFirstUnsupportedVersion = 9;

bool isSalixLeafType(int lineType)
{
    return lineType == 4 || lineType == 5;
}

// --- Writing ----------------------------------------------------------------

void clearUnusedImages(Brush& record)
{
    if (!record.useshape())
        record.clear_masktexpath();
    if (!record.usetex())
        record.clear_texpath();
}

// An image of the brush's own, appended to the container. builtIn and
// length follow the record header's rules; noneLength is what a missing
// image writes (-1 for the brush itself, 0 for its second brush).
struct ImagePart {
    int32_t builtIn = 0;
    int32_t length = -1;
};

ImagePart appendImage(QFile& out, const QString& resolved, int32_t noneLength)
{
    ImagePart part;
    part.length = noneLength;
    if (resolved.isEmpty())
        return part;
    if (orv::paths::isResourcePathOrBrushKey(orv::paths::urlToLocalPath(resolved))) {
        part.builtIn = 1;
        return part;
    }
    // An image that cannot be read adds nothing and is written as 0.
    part.length = int32_t(FileHelper::writeToFile(out, resolved));
    return part;
}

struct RecordHeader {
    int32_t shapeBuiltIn = 0;
    int32_t textureBuiltIn = 0;
    int32_t brushLength = 0;
    int32_t iconLength = -1;
    int32_t shapeLength = -1;
    int32_t textureLength = -1;
    int32_t nextRecord = 0;
    bool hasSecondBrush = false;
    int32_t secondShapeBuiltIn = 0;
    int32_t secondTextureBuiltIn = 0;
    int32_t secondShapeLength = 0;
    int32_t secondTextureLength = 0;
};

bool writeRecord(QFile& out, BrushWraper& brush, int lineType, const QString& stagingPath)
{
    // The brush keeps its own record: clearing the paths of unused images
    // only concerns what the file carries.
    Brush record(*brush.brush);
    clearUnusedImages(record);
    if (record.has_dualbrush())
        clearUnusedImages(*record.mutable_dualbrush());
    if (record.has_strokebrush())
        clearUnusedImages(*record.mutable_strokebrush());

    const qint64 start = out.pos();
    if (out.write(QByteArray(BrushShareHelper::kRecordHeaderSize, '\0')) != BrushShareHelper::kRecordHeaderSize)
        return false;
    RecordHeader h;
    if (!FileHelper::writeToFile(stagingPath, &record))
        return false;
    h.brushLength = int32_t(FileHelper::writeToFile(out, stagingPath));
    if (h.brushLength <= 0)
        return false;

    const QString icon = brush.getBrushIconPath();
    if (!icon.isEmpty() && !orv::paths::isResourcePathOrBrushKey(orv::paths::urlToLocalPath(icon)))
        h.iconLength = int32_t(FileHelper::writeToFile(out, icon));
    const ImagePart shape = appendImage(out, getBrushMaskTexturePath(&record), -1);
    h.shapeBuiltIn = shape.builtIn;
    h.shapeLength = shape.length;
    const ImagePart texture = appendImage(out, getBrushTexturePath(&record), -1);
    h.textureBuiltIn = texture.builtIn;
    h.textureLength = texture.length;

    const bool stroke = isSalixLeafType(lineType);
    const Brush* second = stroke ? (record.has_strokebrush() ? &record.strokebrush() : nullptr)
                                 : (record.has_dualbrush() ? &record.dualbrush() : nullptr);
    if (second) {
        h.hasSecondBrush = true;
        const ImagePart s = appendImage(out, getBrushMaskTexturePath(second), 0);
        const ImagePart t = appendImage(out, getBrushTexturePath(second), 0);
        h.secondShapeBuiltIn = s.builtIn;
        h.secondShapeLength = std::max<int32_t>(0, s.length);
        h.secondTextureBuiltIn = t.builtIn;
        h.secondTextureLength = std::max<int32_t>(0, t.length);
    }

    const qint64 next = out.pos();
    // Offsets are 32-bit; a file this large is refused by size anyway.
    if (next > INT32_MAX)
        return false;
    h.nextRecord = int32_t(next);
    if (!out.seek(start))
        return false;
    QDataStream ds(&out);
    ds << h.shapeBuiltIn << h.textureBuiltIn << h.brushLength << h.iconLength << h.shapeLength << h.textureLength
       << h.nextRecord << quint8(h.hasSecondBrush ? 1 : 0) << h.secondShapeBuiltIn << h.secondTextureBuiltIn
       << h.secondShapeLength << h.secondTextureLength;
    return ds.status() == QDataStream::Ok && out.seek(next);
}

// --- Reading ----------------------------------------------------------------

// Ids become file names (thumbnails): base64url or hexadecimal text only.
bool isSafeBrushId(const std::string& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_=-]{1,64}$"));
    return id.empty() || pattern.match(QString::fromStdString(id)).hasMatch();
}

// Image names a record brings: a built-in asset, or a bare file name that
// stays inside "brushIcons" / "textures".
bool isSafeImageName(const std::string& stored)
{
    if (stored.empty())
        return true;
    const QString name = QString::fromStdString(stored);
    if (name.contains(QStringLiteral("..")) || name.contains(QChar(0)))
        return false;
    const QString local = orv::paths::urlToLocalPath(name);
    if (orv::paths::isResourcePathOrBrushKey(local))
        return !local.contains(QStringLiteral(".."));
    return orv::paths::isPlainFileName(name);
}

bool isSafeRecord(const Brush& b, QString* what)
{
    auto refuse = [what](const char* field) {
        *what = QString::fromLatin1(field);
        return false;
    };
    if (!isSafeBrushId(b.id()) || !isSafeBrushId(b.dualbrushid()) || !isSafeBrushId(b.strokebrushid()))
        return refuse("id");
    if (!isSafeImageName(b.iconpath()) || !isSafeImageName(b.masktexpath()) || !isSafeImageName(b.texpath()))
        return refuse("image name");
    if (b.has_dualbrush() && !isSafeRecord(b.dualbrush(), what))
        return false;
    if (b.has_strokebrush() && !isSafeRecord(b.strokebrush(), what))
        return false;
    return true;
}

struct Reader {
    QString path;
    QString baseName;
    QFile file;
    qint64 size = 0;
    QList<std::pair<QString, QString>>& errors;
    int reports = 0;
    int unlisted = 0;

    Reader(const QString& p, QList<std::pair<QString, QString>>& e) : path(p), file(p), errors(e)
    {
        baseName = QFileInfo(p).completeBaseName();
    }

    void report(const char* branch, const QString& name, const QString& message, int index)
    {
        if (reports >= BrushShareHelper::kMaxReportsPerFile) {
            ++unlisted;
            return;
        }
        ++reports;
        errors.append({name, message});
        qCWarning(lcOrvBrush).noquote() << "[BrushImport][Error]" << "branch=" + QString::fromLatin1(branch)
                                        << "path=" + path << "fileSize=" + QString::number(size)
                                        << "brushIndex=" + QString::number(index) << "brushName=" + name
                                        << "reason=" + message;
    }

    // brushLength bytes at the current position, parsed; false when they do
    // not lie within limit or do not parse.
    bool readRecord(int32_t length, qint64 limit, Brush& out)
    {
        if (length <= 0 || length > limit - file.pos())
            return false;
        const QByteArray bytes = file.read(length);
        return bytes.size() == length && out.ParseFromArray(bytes.constData(), length);
    }

    // Copies length bytes at the current position into target, when they
    // lie within limit.
    bool copyOut(const QString& target, int32_t length, qint64 limit)
    {
        if (length > limit - file.pos())
            return false;
        return FileHelper::writeToFile(target, file, length);
    }
};

QString fileIn(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

int readSingleBrush(Reader& r, QDataStream& ds, QList<Brush*>& brushes)
{
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    const QString iconName = QString::number(t);
    const QString shapeName = QString::number(t);
    const QString textureName = QString::number(t + 1);
    qint32 skip1 = 0, skip2 = 0, brushLength = 0, iconLength = 0, shapeLength = 0, textureLength = 0;
    ds >> skip1 >> skip2 >> brushLength >> iconLength >> shapeLength >> textureLength;
    Brush record;
    if (ds.status() != QDataStream::Ok || !r.file.seek(BrushShareHelper::kHeaderSize)
        || !r.readRecord(brushLength, r.size, record)) {
        r.report("v1_parse_data", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析画笔数据失败")), 0);
        return 0;
    }
    const QString name = QString::fromStdString(record.name());
    QString what;
    if (!isSafeRecord(record, &what)) {
        qCWarning(lcOrvBrush) << "brush file record refused:" << what << "would leave its folder" << r.path;
        r.report("v1_parse_data", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析画笔数据失败")), 0);
        return 0;
    }
    const QString iconFile = fileIn(BrushShareHelper::getBrushIconsPath(), iconName);
    const QString shapeFile = fileIn(BrushShareHelper::getTexturesPath(), shapeName);
    const QString textureFile = fileIn(BrushShareHelper::getTexturesPath(), textureName);
    struct Step {
        int32_t length;
        const QString& file;
        const QString& name;
        const char* branch;
        const char* message;
        void (Brush::*set)(const std::string&);
    };
    const Step steps[] = {
        {iconLength, iconFile, iconName, "v1_write_icon", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔图标失败"), &Brush::set_iconpath},
        {shapeLength, shapeFile, shapeName, "v1_write_shape_texture", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔形状纹理失败"),
         &Brush::set_masktexpath},
        {textureLength, textureFile, textureName, "v1_write_texture", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔纹理失败"), &Brush::set_texpath},
    };
    for (const Step& s : steps) {
        if (s.length < 1)
            continue;
        if (!r.copyOut(s.file, s.length, r.size)) {
            r.report(s.branch, name, QString::fromUtf8(s.message), 0);
            QFile::remove(iconFile);
            QFile::remove(shapeFile);
            QFile::remove(textureFile);
            return 0;
        }
        (record.*s.set)(s.name.toStdString());
    }
    brushes.append(new Brush(record));
    return 1;
}

// The records the chain of nextRecord offsets leads through, counted up
// to limit + 1 from their headers alone; the reading proper reports where
// the chain breaks.
int countRecords(Reader& r, int limit)
{
    int count = 0;
    qint64 start = BrushShareHelper::kHeaderSize;
    while (count <= limit && start >= BrushShareHelper::kHeaderSize
           && start <= r.size - BrushShareHelper::kRecordHeaderSize) {
        constexpr int kNextRecordField = 24;
        char field[4];
        if (!r.file.seek(start + kNextRecordField) || r.file.read(field, sizeof field) != qint64(sizeof field))
            break;
        const qint64 next = qFromBigEndian<qint32>(field);
        if (next < start + BrushShareHelper::kRecordHeaderSize || next > r.size)
            break;
        ++count;
        if (next == r.size)
            break;
        start = next;
    }
    return count;
}

void readMultiBrush(Reader& r, QDataStream& ds, int version, int lineType, QList<Brush*>& brushes)
{
    if (r.size == BrushShareHelper::kHeaderSize)
        return;
    qint64 counter = QDateTime::currentMSecsSinceEpoch();
    qint64 start = BrushShareHelper::kHeaderSize;
    const bool stroke = isSalixLeafType(lineType);
    for (int index = 0;; ++index) {
        if (start < BrushShareHelper::kHeaderSize || start > r.size - BrushShareHelper::kRecordHeaderSize
            || !r.file.seek(start)) {
            r.report("v2_invalid_brush_start_position", r.baseName,
                     QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画笔起始位置无效：%1")).arg(start), index);
            return;
        }
        QString names[5];
        for (QString& n : names)
            n = QStringLiteral("%1_%2").arg(counter++).arg(index);

        ds.resetStatus();
        RecordHeader h;
        ds >> h.shapeBuiltIn >> h.textureBuiltIn >> h.brushLength >> h.iconLength >> h.shapeLength
            >> h.textureLength >> h.nextRecord;
        if (version >= kFirstVersionWithSecondBrush) {
            quint8 has = 0;
            ds >> has >> h.secondShapeBuiltIn >> h.secondTextureBuiltIn >> h.secondShapeLength
                >> h.secondTextureLength;
            h.hasSecondBrush = has != 0;
        }
        if (ds.status() != QDataStream::Ok) {
            r.report("v2_read_brush_header", r.baseName,
                     QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "读取画笔数据失败，流状态：%1")).arg(int(ds.status())), index);
            return;
        }
        const qint64 next = h.nextRecord;
        if (next < start + BrushShareHelper::kRecordHeaderSize || next > r.size) {
            r.report("v2_invalid_next_brush_position", r.baseName,
                     QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "下一画笔位置无效：%1，当前位置：%2")).arg(next).arg(start), index);
            return;
        }
        if (!r.file.seek(start + BrushShareHelper::kRecordHeaderSize)) {
            r.report("v2_seek_brush_data", r.baseName,
                     QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法定位画笔数据：%1")).arg(start + BrushShareHelper::kRecordHeaderSize), index);
            return;
        }

        Brush record;
        QString what;
        const bool parsed = r.readRecord(h.brushLength, next, record);
        const QString name = QString::fromStdString(record.name());
        if (!parsed || !isSafeRecord(record, &what)) {
            if (parsed)
                qCWarning(lcOrvBrush) << "brush file record refused:" << what << "would leave its folder" << r.path;
            r.report("v2_parse_brush_data", name, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析画笔数据失败")), index);
        } else {
            QStringList written;
            // The record's images, each kept inside the record's extent.
            auto copy = [&](int32_t length, const QString& folder, const QString& fileName, const char* branch,
                            const char* message) {
                if (length <= 0)
                    return true;
                const QString target = fileIn(folder, fileName);
                written << target;
                if (r.copyOut(target, length, next))
                    return true;
                r.report(branch, name, QString::fromUtf8(message), index);
                return false;
            };
            const QString icons = BrushShareHelper::getBrushIconsPath();
            const QString textures = BrushShareHelper::getTexturesPath();
            bool ok = copy(h.iconLength, icons, names[0], "v2_write_icon", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔图标失败"));
            if (ok && h.iconLength > 0)
                record.set_iconpath(names[0].toStdString());
            ok = ok && copy(h.shapeLength, textures, names[1], "v2_write_shape_texture", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔形状纹理失败"));
            if (ok && h.shapeLength > 0)
                record.set_masktexpath(names[1].toStdString());
            ok = ok && copy(h.textureLength, textures, names[2], "v2_write_texture", QT_TRANSLATE_NOOP("OrvTexts", "写入画笔纹理失败"));
            if (ok && h.textureLength > 0)
                record.set_texpath(names[2].toStdString());

            Brush* second = nullptr;
            if (ok && h.hasSecondBrush)
                second = stroke ? (record.has_strokebrush() ? record.mutable_strokebrush() : nullptr)
                                : (record.has_dualbrush() ? record.mutable_dualbrush() : nullptr);
            if (second) {
                if (stroke) {
                    second->set_isstrokebru(true);
                    record.set_strokebrushid(second->id());
                } else {
                    second->set_isassistbrush(true);
                    record.set_dualbrushid(second->id());
                }
                second->set_pkgid(record.pkgid());
                second->set_id(QUuid::createUuid().toString(QUuid::Id128).toStdString());
                second->set_buildin(false);
                ok = copy(h.secondShapeLength, textures, names[3], "v2_write_second_shape_texture",
                          QT_TRANSLATE_NOOP("OrvTexts", "写入双重画笔形状纹理失败"));
                if (ok && h.secondShapeLength > 0)
                    second->set_masktexpath(names[3].toStdString());
                ok = ok && copy(h.secondTextureLength, textures, names[4], "v2_write_second_texture",
                                QT_TRANSLATE_NOOP("OrvTexts", "写入双重画笔纹理失败"));
                if (ok && h.secondTextureLength > 0)
                    second->set_texpath(names[4].toStdString());
            }
            if (ok) {
                brushes.append(new Brush(record));
            } else {
                for (const QString& f : written)
                    QFile::remove(f);
            }
        }
        if (next == r.size)
            return;
        start = next;
    }
}

} // namespace

QString BrushShareHelper::getBrushIconsPath()
{
    return QDir(orv::paths::getWorkRootPath()).absoluteFilePath(QStringLiteral("brushIcons"));
}

QString BrushShareHelper::getTexturesPath()
{
    return QDir(orv::paths::getWorkRootPath()).absoluteFilePath(QStringLiteral("textures"));
}

bool BrushShareHelper::exportBrushes(QList<BrushWraper*>& brushes, const QString& path, int lineType)
{
    const auto count = std::count_if(brushes.cbegin(), brushes.cend(), [](BrushWraper* b) { return b && b->brush; });
    if (count > kMaxBrushRecords) {
        qCWarning(lcOrvBrush) << "BrushShareHelper::exportBrushes fail too many brushes" << count << path;
        return false;
    }
    QFile out(path);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcOrvBrush) << "BrushShareHelper::exportBrushes cannot open" << path << out.errorString();
        return false;
    }
    if (out.write(QByteArray(kHeaderSize, '\0')) != kHeaderSize)
        return false;
    const QString staging = orv::paths::genNewTmpFilePath();
    QDir().mkpath(QFileInfo(staging).absolutePath());
    int32_t written = 0;
    bool ok = true;
    for (BrushWraper* brush : brushes) {
        if (!brush || !brush->brush)
            continue;
        if (!writeRecord(out, *brush, lineType, staging)) {
            ok = false;
            break;
        }
        ++written;
    }
    QFile::remove(staging);
    if (!ok) {
        qCWarning(lcOrvBrush) << "BrushShareHelper::exportBrushes record not written" << path << written;
        return false;
    }
    const qint64 size = out.size();
    if (!out.seek(0))
        return false;
    QDataStream ds(&out);
    ds.writeRawData(kMagic, sizeof kMagic);
    ds << qint32(kWrittenVersion) << qint32(std::min<qint64>(size, INT32_MAX)) << written << qint32(lineType);
    if (ds.status() != QDataStream::Ok || !out.flush())
        return false;
    out.close();
    if (size > kMaxFileSize) {
        qCWarning(lcOrvBrush) << "BrushShareHelper::exportBrushes fail file too big" << size << written;
        return false;
    }
    return true;
}

int BrushShareHelper::importBrushes(const QString& path, QList<Brush*>& brushes,
                                    QList<std::pair<QString, QString>>& errors)
{
    Reader r(path, errors);
    if (!r.file.open(QIODevice::ReadOnly)) {
        r.report("open_file", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法打开画笔文件")), -1);
        return -1;
    }
    r.size = r.file.size();
    if (r.size > kMaxFileSize) {
        r.report("file_too_large", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件太大，打开文件失败！")), -1);
        return -1;
    }
    qCInfo(lcOrvBrush).noquote() << "importBrushes" << path << "size=" + QString::number(r.size);
    QDataStream ds(&r.file);
    char magic[sizeof kMagic] = {};
    if (ds.readRawData(magic, sizeof magic) != int(sizeof magic) || memcmp(magic, kMagic, sizeof kMagic) != 0) {
        r.report("invalid_magic", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无效的画笔文件头")), -1);
        return -1;
    }
    qint32 version = 0, fileSize = 0, brushCount = 0, lineType = 0;
    ds >> version >> fileSize >> brushCount >> lineType;
    if (ds.status() != QDataStream::Ok) {
        r.report("read_file_header", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "读取画笔文件头失败")), -1);
        return -1;
    }
    qCInfo(lcOrvBrush).noquote() << "[BrushImport][Header]" << "path=" + path
                                 << "version=" + QString::number(version)
                                 << "declaredSize=" + QString::number(fileSize)
                                 << "actualSize=" + QString::number(r.size)
                                 << "declaredBrushCount=" + QString::number(brushCount)
                                 << "lineType=" + QString::number(lineType);
    const bool leafFile = path.endsWith(QStringLiteral(".lbru"), Qt::CaseInsensitive);
    if (isSalixLeafType(lineType) != leafFile) {
        r.report("extension_content_mismatch", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件名与文件内容不匹配！")), -1);
        return -1;
    }
    if (fileSize != r.size) {
        r.report("size_mismatch", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件大小不匹配")), -1);
        return -1;
    }
    if (version >= kFirstUnsupportedVersion) {
        r.report("unsupported_version", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的画笔版本")), -1);
        return -1;
    }
    if (version != 1 && r.size > kHeaderSize && countRecords(r, kMaxBrushRecords) > kMaxBrushRecords) {
        r.report("too_many_brushes", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画笔数量超过上限：%1")).arg(kMaxBrushRecords), -1);
        return -1;
    }
    const int before = brushes.size();
    if (version == 1) {
        if (readSingleBrush(r, ds, brushes) == 0)
            return 0;
    } else {
        readMultiBrush(r, ds, version, lineType, brushes);
    }
    const int imported = brushes.size() - before;
    if (imported == 0 && errors.isEmpty())
        r.report("empty_import_result", r.baseName, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未解析到任何画笔数据")), -1);
    if (r.unlisted > 0)
        qCWarning(lcOrvBrush).noquote() << "[BrushImport][Error]" << "path=" + path
                                        << "unlistedErrorCount=" + QString::number(r.unlisted);
    qCInfo(lcOrvBrush).noquote() << "[BrushImport][Complete]" << "path=" + path
                                 << "declaredBrushCount=" + QString::number(brushCount)
                                 << "importedBrushCount=" + QString::number(imported)
                                 << "errorCount=" + QString::number(errors.size())
                                 << "lineType=" + QString::number(lineType);
    r.file.close();
    return lineType;
}

int BrushShareHelper::readFileLineType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QDataStream ds(&file);
    char magic[sizeof kMagic] = {};
    if (ds.readRawData(magic, sizeof magic) != int(sizeof magic) || memcmp(magic, kMagic, sizeof kMagic) != 0)
        return 0;
    qint32 version = 0, fileSize = 0, brushCount = 0, lineType = 0;
    ds >> version >> fileSize >> brushCount >> lineType;
    return ds.status() == QDataStream::Ok ? lineType : 0;
}
