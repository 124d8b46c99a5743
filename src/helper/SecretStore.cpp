#include "helper/SecretStore.h"

#include "helper/FileModes.h"

#include "platform/aes_cipher.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

constexpr int kKeyBytes = 32; // 16 for the cipher, 16 for the seal's check
constexpr int kIvBytes = 16;
constexpr int kMacBytes = 32;
const QString kSealedPrefix = QStringLiteral("v1:");

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + count));
    return bytes;
}

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs one keyring job to its end or to the deadline. A job past its
// deadline deletes itself whenever it ends.
template <class Job>
JobOutcome runJob(Job* job)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = read->textData();
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(SecretStore::kKeyringDeadlineMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->finished)
        loop.exec();
    if (!outcome->finished) {
        outcome->error = QKeychain::OtherError;
        outcome->errorString = QStringLiteral("no answer within %1 ms").arg(SecretStore::kKeyringDeadlineMs);
    }
    return *outcome;
}

} // namespace

SecretStore::SecretStore(QString service, QString keyFile, QString sealedFile)
    : m_service(std::move(service)), m_keyFile(std::move(keyFile)), m_sealedFile(std::move(sealedFile))
{
}

void SecretStore::keyringFailed(const QString& why)
{
    if (!m_keyringGone)
        qWarning().noquote() << "[Secrets] no system keyring answered (" + why
                                    + "); secrets are sealed with the per-user key in" << m_keyFile;
    m_keyringGone = true;
    m_backend = Backend::KeyFile;
}

SecretStore::Answer SecretStore::keyringRead(const QString& name, QString* value)
{
    if (m_keyringGone)
        return Answer::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const JobOutcome outcome = runJob(job);
    if (outcome.error == QKeychain::NoError) {
        *value = outcome.text;
        m_backend = Backend::Keyring;
        return Answer::Ok;
    }
    if (outcome.error == QKeychain::EntryNotFound) {
        m_backend = Backend::Keyring;
        return Answer::NotFound;
    }
    keyringFailed(outcome.errorString);
    return Answer::Unavailable;
}

SecretStore::Answer SecretStore::keyringWrite(const QString& name, const QString& value)
{
    if (m_keyringGone)
        return Answer::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setTextData(value);
    const JobOutcome outcome = runJob(job);
    if (outcome.error == QKeychain::NoError) {
        m_backend = Backend::Keyring;
        return Answer::Ok;
    }
    keyringFailed(outcome.errorString);
    return Answer::Unavailable;
}

SecretStore::Answer SecretStore::keyringRemove(const QString& name)
{
    if (m_keyringGone)
        return Answer::Unavailable;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    const JobOutcome outcome = runJob(job);
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound) {
        m_backend = Backend::Keyring;
        return outcome.error == QKeychain::NoError ? Answer::Ok : Answer::NotFound;
    }
    keyringFailed(outcome.errorString);
    return Answer::Unavailable;
}

bool SecretStore::write(const QString& name, const QString& value)
{
    // Each keyring call can wait on the GUI thread: what is kept already is
    // not written again.
    if (const auto known = m_known.constFind(name); known != m_known.constEnd() && *known == value)
        return true;
    m_known.remove(name);
    if (value.isEmpty())
        return remove(name);
    if (keyringWrite(name, value) == Answer::Ok) {
        removeSealed(name);
        m_known.insert(name, value);
        return true;
    }
    if (!writeSealed(name, value))
        return false;
    m_known.insert(name, value);
    return true;
}

QString SecretStore::read(const QString& name)
{
    QString value;
    const Answer answer = keyringRead(name, &value);
    if (answer == Answer::Ok) {
        m_known.insert(name, value);
        return value;
    }
    const QString sealed = readSealed(name);
    if (answer == Answer::NotFound && !sealed.isEmpty()) {
        // Sealed while no keyring answered: the keyring takes it over now.
        if (keyringWrite(name, sealed) == Answer::Ok)
            removeSealed(name);
    }
    m_known.insert(name, sealed);
    return sealed;
}

bool SecretStore::remove(const QString& name)
{
    const Answer answer = keyringRemove(name);
    removeSealed(name);
    if (answer == Answer::Unavailable) {
        m_known.remove(name);
        return false;
    }
    m_known.insert(name, QString());
    return true;
}

// ---- The fallback: a random per-user key in an owner-only file ----

QByteArray SecretStore::fallbackKey(bool create)
{
    QFile file(m_keyFile);
    if (file.exists()) {
        if (!orv::app::makeOwnerOnly(m_keyFile))
            qWarning().noquote() << "[Secrets] cannot make the key file owner-only:" << m_keyFile;
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray key = QByteArray::fromHex(file.readAll().trimmed());
        if (key.size() == kKeyBytes)
            return key;
        qWarning().noquote() << "[Secrets] the key file does not hold a key, a new one is made:" << m_keyFile;
        file.close();
        if (!create || !QFile::remove(m_keyFile))
            return {};
    } else if (!create) {
        return {};
    }
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    // Made empty and owner-only before the key is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning().noquote() << "[Secrets] cannot make the key file" << m_keyFile << file.errorString();
        return {};
    }
    if (!orv::app::makeOwnerOnly(m_keyFile)) {
        file.close();
        QFile::remove(m_keyFile);
        return {};
    }
    const QByteArray key = randomBytes(kKeyBytes);
    if (file.write(key.toHex()) != kKeyBytes * 2 || !file.flush()) {
        file.close();
        QFile::remove(m_keyFile);
        return {};
    }
    qInfo().noquote() << "[Secrets] made the per-user key file" << m_keyFile;
    return key;
}

QString SecretStore::readSealed(const QString& name)
{
    if (m_sealedFile.isEmpty() || !QFileInfo::exists(m_sealedFile))
        return {};
    const QString stored = QSettings(m_sealedFile, QSettings::IniFormat).value(name).toString();
    if (!stored.startsWith(kSealedPrefix))
        return {};
    const QByteArray key = fallbackKey(false);
    const QByteArray data = QByteArray::fromBase64(stored.mid(kSealedPrefix.size()).toLatin1());
    if (key.isEmpty() || data.size() < kIvBytes + kMacBytes) {
        qWarning() << "[Secrets] a sealed secret cannot be opened without its key";
        return {};
    }
    const QByteArray body = data.left(data.size() - kMacBytes);
    const QByteArray mac = data.right(kMacBytes);
    if (QMessageAuthenticationCode::hash(body, key.right(16), QCryptographicHash::Sha256) != mac) {
        qWarning() << "[Secrets] a sealed secret does not match its key, ignored";
        return {};
    }
    QByteArray plain;
    if (!orv::platform::AesCipher(key.left(16), body.left(kIvBytes)).decrypt(body.mid(kIvBytes), &plain))
        return {};
    return QString::fromUtf8(plain);
}

bool SecretStore::writeSealed(const QString& name, const QString& value)
{
    if (m_sealedFile.isEmpty())
        return false;
    const QByteArray key = fallbackKey(true);
    if (key.isEmpty())
        return false;
    const QByteArray iv = randomBytes(kIvBytes);
    const QByteArray body = iv + orv::platform::AesCipher(key.left(16), iv).encrypt(value.toUtf8());
    const QByteArray mac = QMessageAuthenticationCode::hash(body, key.right(16), QCryptographicHash::Sha256);
    QDir().mkpath(QFileInfo(m_sealedFile).absolutePath());
    {
        QSettings sealed(m_sealedFile, QSettings::IniFormat);
        sealed.setValue(name, kSealedPrefix + QString::fromLatin1((body + mac).toBase64()));
        sealed.sync();
        if (sealed.status() != QSettings::NoError)
            return false;
    }
    orv::app::makeOwnerOnly(m_sealedFile);
    m_backend = Backend::KeyFile;
    return true;
}

void SecretStore::removeSealed(const QString& name)
{
    if (m_sealedFile.isEmpty() || !QFileInfo::exists(m_sealedFile))
        return;
    QSettings sealed(m_sealedFile, QSettings::IniFormat);
    if (!sealed.contains(name))
        return;
    sealed.remove(name);
    sealed.sync();
}
