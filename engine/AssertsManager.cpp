#include "AssertsManager.h"

#include "EngineLogging.h"
#include "api/OrvEngine.h"
#include "platform/aes_cipher.h"
#include "platform/engine_keys.h"
#include "resources/engine_resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

const QString kPrefix = QString::fromLatin1(AssertsManager::kPrefix);

// The normalized path when it stays inside the tree, else empty.
QString resolve(QString path)
{
    AssertsManager::normalizePath(path);
    const QString cleaned = QDir::cleanPath(path);
    if (!cleaned.startsWith(kPrefix) && cleaned + QLatin1Char('/') != kPrefix) {
        qCWarning(lcOrvEngine) << "AssertsManager refused a path outside its tree" << path;
        return {};
    }
    return path;
}

bool isEnciphered(const QString& path)
{
    return path.contains(QLatin1String("/pkg0/")) || path.contains(QLatin1String("/paper/"))
        || path.contains(QLatin1String("/tex/"));
}

QImage fitInto(const QImage& image, int maxWidth, int maxHeight)
{
    if (image.isNull() || maxWidth <= 0 || maxHeight <= 0
        || (image.width() <= maxWidth && image.height() <= maxHeight))
        return image;
    if (float(image.width()) / float(image.height()) > float(maxWidth) / float(maxHeight))
        return image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    return image.scaledToHeight(maxHeight, Qt::SmoothTransformation);
}

} // namespace

void AssertsManager::onInit()
{
    orv::resources::registerLargeBundle();
}

void AssertsManager::normalizePath(QString& path)
{
    if (path.startsWith(kPrefix))
        return;
    path.prepend(kPrefix);
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
}

QByteArray AssertsManager::read(QString path)
{
    path = resolve(path);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    OrvEngine::closeNewHandlerOnce();
    try {
        QByteArray data = file.readAll();
        OrvEngine::resetNewHandler();
        return data;
    } catch (...) {
        OrvEngine::resetNewHandler();
        qCInfo(lcOrvEngine) << "AssertsManager::read new fail" << path;
        return {};
    }
}

QByteArray AssertsManager::readRaw(QString path)
{
    path = resolve(path);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (!path.isEmpty())
            qCWarning(lcOrvEngine) << "AssertsManager missing resource" << path;
        return {};
    }
    return file.readAll();
}

QByteArray AssertsManager::decrypt(const QByteArray& data)
{
    static const auto cipher =
        orv::platform::AesCipher::fromPassPhrase(orv::platform::EngineKeys::resourcePassPhrase());
    QByteArray plain;
    if (!cipher.decrypt(data, &plain))
        qCWarning(lcOrvEngine) << "AssertsManager cannot decipher" << data.size() << "bytes";
    return plain;
}

QByteArray AssertsManager::readDecrypted(QString path)
{
    return decrypt(readRaw(path));
}

QJsonDocument AssertsManager::readJson(QString path)
{
    const QByteArray data = readDecrypted(path);
    return data.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(data);
}

QImage AssertsManager::readImage(QString path, int maxWidth, int maxHeight)
{
    path = resolve(path);
    if (path.isEmpty())
        return {};
    const QImage image = isEnciphered(path) ? QImage::fromData(readDecrypted(path)) : QImage(path);
    return fitInto(image, maxWidth, maxHeight);
}

QStringList AssertsManager::listFiles(QString folder)
{
    folder = resolve(folder);
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name))
        files << dir.filePath(name);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name))
        files << listFiles(dir.filePath(sub));
    return files;
}

QStringList AssertsManager::listFileNames(QString folder)
{
    QStringList names;
    for (const QString& path : listFiles(folder))
        names << QFileInfo(path).fileName();
    return names;
}
