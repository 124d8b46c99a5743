#include "component/DrawPath.h"

#include "component/ThemeImage.h"
#include "helper/SettingsHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace orv::app {
namespace {

// A user text file (a theme) may be at most this large; the cap is inclusive.
constexpr qint64 kMaxThemeFileBytes = 32LL * 1024 * 1024;
const QString kThemeConfigName = QStringLiteral("personal_themes.json");

QString configDir() { return SettingsHelper::instance()->rootDir() + QStringLiteral("/config"); }

// Creates one level only: the data root itself must already be there.
void ensureDir(const QString& path)
{
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
}

bool hasSeparator(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// A name inside the configuration folder: not empty, no path separator, not
// "." or "..", so it cannot lead out of the folder.
bool isPlainFileName(const QString& filename)
{
    return !filename.isEmpty() && !hasSeparator(filename) && filename != QLatin1String(".")
           && filename != QLatin1String("..") && !filename.contains(QChar(0));
}

// The screens hand over file URLs; the path part starts with the root slash
// here, so only the scheme and authority go.
QString stripFileScheme(QString text)
{
#ifdef Q_OS_WIN
    return text.remove(QStringLiteral("file:///"));
#else
    return text.replace(QStringLiteral("file:///"), QStringLiteral("/"));
#endif
}

// Writes the whole of data through a save file; the target is replaced only
// when every byte is written and committed.
enum class SaveStep { Done, Open, Data, Commit };
struct SaveOutcome {
    SaveStep failedAt = SaveStep::Done;
    qint64 written = 0;
    QString error;
};

SaveOutcome saveWhole(const QString& path, const QByteArray& data)
{
    SaveOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.failedAt = SaveStep::Open;
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.written = file.write(data);
    if (outcome.written != data.size()) {
        outcome.failedAt = SaveStep::Data;
        outcome.error = file.errorString();
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        outcome.failedAt = SaveStep::Commit;
        outcome.error = file.errorString();
    }
    return outcome;
}

} // namespace

DrawPath::DrawPath(QObject* parent) : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

void DrawPath::setClock(Clock clock) { m_clock = std::move(clock); }

QString DrawPath::getUserPath()
{
    const QString dir = configDir();
    ensureDir(dir);
    return dir;
}

bool DrawPath::write(const QString& filename, const QString& text)
{
    if (filename.isEmpty()) {
        qWarning().noquote() << "[ConfigFile] write_rejected reason=empty_filename";
        return false;
    }
    if (!isPlainFileName(filename)) {
        qWarning().noquote() << "[ConfigFile] write_rejected reason=unsafe_filename" << "filename=" << filename;
        return false;
    }
    const QString path = getUserPath() + QLatin1Char('/') + filename;
    const QByteArray data = text.toUtf8();
    if (filename == kThemeConfigName && data.size() > kMaxThemeFileBytes) {
        qWarning().noquote() << "[ConfigFile] write_rejected reason=theme_config_too_large"
                             << "path=" << path << "bytes=" << data.size();
        return false;
    }
    const SaveOutcome outcome = saveWhole(path, data);
    switch (outcome.failedAt) {
    case SaveStep::Open:
        qWarning().noquote() << "[ConfigFile] write_open_failed" << "path=" << path << "bytes=" << data.size()
                             << "error=" << outcome.error;
        return false;
    case SaveStep::Data:
        qWarning().noquote() << "[ConfigFile] write_data_failed" << "path=" << path
                             << "expectedBytes=" << data.size() << "writtenBytes=" << outcome.written
                             << "error=" << outcome.error;
        return false;
    case SaveStep::Commit:
        qWarning().noquote() << "[ConfigFile] write_commit_failed" << "path=" << path << "bytes=" << data.size()
                             << "error=" << outcome.error;
        return false;
    case SaveStep::Done:
        break;
    }
    qInfo().noquote() << "[ConfigFile] write_success" << "path=" << path << "bytes=" << data.size();
    return true;
}

QString DrawPath::read(const QString& filename)
{
    if (filename.isEmpty()) {
        qWarning().noquote() << "[ConfigFile] read_rejected reason=empty_filename";
        return {};
    }
    if (!isPlainFileName(filename)) {
        qWarning().noquote() << "[ConfigFile] read_rejected reason=unsafe_filename" << "filename=" << filename;
        return {};
    }
    const QString path = getUserPath() + QLatin1Char('/') + filename;
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[ConfigFile] read_open_failed" << "path=" << path << "error=" << file.errorString();
        return {};
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning().noquote() << "[ConfigFile] read_data_failed" << "path=" << path << "bytesRead=" << data.size()
                             << "error=" << file.errorString();
        return {};
    }
    return QString::fromUtf8(data);
}

QString DrawPath::backup(const QString& filename, const QString& reason)
{
    if (filename.isEmpty()) {
        qWarning().noquote() << "[ConfigFile] backup_rejected reason=empty_filename";
        return {};
    }
    // The reason becomes part of the backup's name, so it is held to the same
    // rule as the file name.
    if (!isPlainFileName(filename) || (!reason.isEmpty() && !isPlainFileName(reason))) {
        qWarning().noquote() << "[ConfigFile] backup_rejected reason=unsafe_filename" << "filename=" << filename
                             << "reason=" << reason;
        return {};
    }
    const QString source = getUserPath() + QLatin1Char('/') + filename;
    if (!QFileInfo::exists(source))
        return {};
    const QString backupPath = QStringLiteral("%1.%2.%3.bak")
                                   .arg(source, reason.isEmpty() ? QStringLiteral("backup") : reason)
                                   .arg(m_clock());
    if (!QFile::copy(source, backupPath)) {
        qWarning().noquote() << "[ConfigFile] backup_failed" << "sourcePath=" << source << "backupPath=" << backupPath;
        return {};
    }
    qWarning().noquote() << "[ConfigFile] backup_created" << "sourcePath=" << source << "backupPath=" << backupPath;
    return backupPath;
}

QVariantMap DrawPath::readTextFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return ThemeImage::failure(ThemeImage::trText("Please select a local file."));
    const QString path = url.toLocalFile();
    if (!QFileInfo::exists(path))
        return {{QStringLiteral("ok"), true}, {QStringLiteral("exists"), false}, {QStringLiteral("text"), QString()}};
    QFile file(path);
    auto fileError = [&file] {
        QVariantMap result = ThemeImage::failure(file.errorString());
        result.insert(QStringLiteral("exists"), true);
        return result;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fileError();
    // One byte past the cap tells an over-long file from one exactly at it.
    const QByteArray data = file.read(kMaxThemeFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fileError();
    if (data.size() > kMaxThemeFileBytes) {
        QVariantMap result = ThemeImage::failure(ThemeImage::trText("The theme file exceeds 32 MB."));
        result.insert(QStringLiteral("exists"), true);
        return result;
    }
    return {{QStringLiteral("ok"), true}, {QStringLiteral("exists"), true}, {QStringLiteral("text"), QString::fromUtf8(data)}};
}

QVariantMap DrawPath::writeTextFile(const QUrl& url, const QString& text)
{
    if (!url.isLocalFile())
        return ThemeImage::failure(ThemeImage::trText("Please select a local file."));
    const SaveOutcome outcome = saveWhole(url.toLocalFile(), text.toUtf8());
    if (outcome.failedAt != SaveStep::Done)
        return ThemeImage::failure(outcome.error);
    return {{QStringLiteral("ok"), true}};
}

QVariantMap DrawPath::prepareThemeImage(const QUrl& url) { return ThemeImage::prepare(url); }

QVariantMap DrawPath::validateThemeImage(const QVariantMap& descriptor) { return ThemeImage::validate(descriptor); }

QString DrawPath::getCopyPath()
{
    getUserPath();
    const QString dir = configDir() + QStringLiteral("/copy");
    ensureDir(dir);
    return dir;
}

QString DrawPath::copyImagePath(const QString& imagePath)
{
    const QString source = stripFileScheme(imagePath);
    if (source.isEmpty() || !QFileInfo::exists(source))
        return {};
    const QString name = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString destination = getCopyPath() + QLatin1Char('/') + name + QLatin1Char('.') + QFileInfo(source).suffix();
    QFile file(source);
    if (!file.copy(destination)) {
        // The caller would otherwise point at a file that is not there.
        qWarning().noquote() << "复制失败" << file.errorString();
        return {};
    }
    return QUrl::fromLocalFile(destination).toString();
}

QString DrawPath::getColorCardPath() { return configDir() + QStringLiteral("/colorCard"); }

QString DrawPath::createUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool DrawPath::fileExist(const QString& path)
{
    QString plain = path;
    plain.remove(QStringLiteral("file://"));
    return !plain.isEmpty() && QFileInfo::exists(plain);
}

} // namespace orv::app
