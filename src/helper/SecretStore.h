#pragma once

#include <QHash>
#include <QString>

// Secrets the program keeps for itself (the saved user record with its
// session token). They live in the system keyring through QtKeychain (the
// Secret Service on Linux, the Credential Manager on Windows). Where no
// keyring answers, a secret is sealed with a random per-user key kept in an
// owner-only file, and the log says so. GUI thread: the keyring is asked
// with an event loop of its own and a deadline.
class SecretStore {
public:
    enum class Backend { Unknown, Keyring, KeyFile };

    // service: the keyring's service name; keyFile: the per-user key of the
    // fallback; sealedFile: the owner-only INI the fallback keeps sealed
    // secrets in.
    SecretStore(QString service, QString keyFile, QString sealedFile);

    // True when the secret is kept (an empty value removes it). A value this
    // store read or kept last is not written again.
    bool write(const QString& name, const QString& value);
    // The secret; empty when none is kept. A secret sealed while no keyring
    // answered moves into the keyring once one answers.
    QString read(const QString& name);
    // Removes the secret from both places; false when the keyring did not
    // answer (what it holds stays there).
    bool remove(const QString& name);

    // Where the last operation found the secrets.
    Backend backend() const { return m_backend; }

    // Longest wait for one keyring answer.
    static constexpr int kKeyringDeadlineMs = 10000;

private:
    enum class Answer { Ok, NotFound, Unavailable };
    Answer keyringRead(const QString& name, QString* value);
    Answer keyringWrite(const QString& name, const QString& value);
    Answer keyringRemove(const QString& name);
    void keyringFailed(const QString& why);

    QByteArray fallbackKey(bool create);
    QString readSealed(const QString& name);
    bool writeSealed(const QString& name, const QString& value);
    void removeSealed(const QString& name);

    QString m_service;
    QString m_keyFile;
    QString m_sealedFile;
    Backend m_backend = Backend::Unknown;
    // Once the keyring has not answered, this store uses the fallback for
    // the rest of its life instead of waiting again on every call.
    bool m_keyringGone = false;
    // What each secret is known to hold after this store's last answered
    // read, write or removal.
    QHash<QString, QString> m_known;
};
