#include "RuntimeExtraction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace orv::webview {

namespace {

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Streams the file, so an intact 100 MB runtime is hashed without holding it.
bool fileHasDigest(const QString& path, const QByteArray& expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return hash.result().toHex() == expected;
}

// One manifest entry; returns false with error set.
bool extractEntry(const RuntimeSource& source, const QString& folder, const QJsonValue& entry, QString* error)
{
    const QJsonObject object = entry.toObject();
    const QString path = object.value(QStringLiteral("path")).toString();
    if (!isSafeRuntimePath(path)) {
        *error = QStringLiteral("Invalid embedded runtime path");
        return false;
    }
    const QString target = folder + QLatin1Char('/') + path;
    const QByteArray expected = object.value(QStringLiteral("sha256")).toString().toLatin1();

    if (fileHasDigest(target, expected))
        return true;

    QFile resource(source.root + QLatin1Char('/') + path);
    if (!resource.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Missing embedded runtime file: ") + path;
        return false;
    }
    const QByteArray bytes = resource.readAll();
    if (sha256Hex(bytes) != expected) {
        *error = QStringLiteral("Embedded runtime checksum mismatch: ") + path;
        return false;
    }

    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("Cannot extract runtime file: ") + target;
        return false;
    }
    return true;
}

} // namespace

QString runtimeCacheFolder(const QByteArray& manifestBytes)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/OrvWebView/") + QString::fromLatin1(sha256Hex(manifestBytes));
}

bool isSafeRuntimePath(const QString& path)
{
    return !path.isEmpty() && QDir::isRelativePath(path) && !path.startsWith(QLatin1Char('/')) &&
           !path.startsWith(QLatin1Char('\\')) && !path.contains(QStringLiteral("..")) &&
           !path.contains(QLatin1Char(':'));
}

ExtractedRuntime extractRuntime(const RuntimeSource& source, QString* error)
{
    QFile manifest(source.root + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Embedded runtime manifest is missing");
        return {};
    }
    const QByteArray manifestBytes = manifest.readAll();
    // A manifest that does not parse lists no files.
    const QJsonArray files = QJsonDocument::fromJson(manifestBytes).object().value(QStringLiteral("files")).toArray();

    const QString folder = runtimeCacheFolder(manifestBytes);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create runtime cache: ") + folder;
        return {};
    }

    // Other processes of this user may be filling the same folder.
    QLockFile lock(folder + QStringLiteral("/.extract.lock"));
    if (!lock.tryLock(source.lockTimeoutMs)) {
        *error = QStringLiteral("Could not lock runtime cache: ") + folder;
        return {};
    }

    ExtractedRuntime result;
    for (const QJsonValue& entry : files) {
        if (!extractEntry(source, folder, entry, error))
            return {};
        result.verifiedPaths << entry.toObject().value(QStringLiteral("path")).toString();
    }
    result.folder = folder;
    return result;
}

} // namespace orv::webview
