#pragma once

#include <QByteArray>

namespace orv::platform {

// AES-128 in CBC mode with PKCS #7 padding.
class AesCipher {
public:
    // 16-byte key and initialisation vector.
    AesCipher(const QByteArray& key, const QByteArray& iv);

    // Key and vector drawn from a pass phrase: the MD5 digest of the phrase
    // as 32 lower-case hex characters; the first 16 are the key, the last 16
    // the vector.
    static AesCipher fromPassPhrase(const QByteArray& passPhrase);

    // Empty input gives empty output.
    QByteArray encrypt(const QByteArray& plain) const;
    // False, with out emptied, when the data is not a whole number of blocks
    // or its padding is not valid PKCS #7. Empty input gives true and empty.
    bool decrypt(const QByteArray& cipher, QByteArray* out) const;

private:
    QByteArray m_key;
    QByteArray m_iv;
};

} // namespace orv::platform
