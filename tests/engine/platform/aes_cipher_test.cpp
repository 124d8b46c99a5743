#include "platform/aes_cipher.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using orv::platform::AesCipher;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

} // namespace

// NIST SP 800-38A, F.2.1: the first block of CBC-AES128 encryption.
TEST(AesCipher, MatchesPublishedVector)
{
    const AesCipher cipher(hex("2b7e151628aed2a6abf7158809cf4f3c"), hex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray out = cipher.encrypt(hex("6bc1bee22e409f96e93d7e117393172a"));
    ASSERT_EQ(out.size(), 32); // a whole block of padding follows
    EXPECT_EQ(out.left(16).toHex(), QByteArray("7649abac8119b246cee98e9b12e9197d"));
}

TEST(AesCipher, RoundTripsEveryLengthAroundABlock)
{
    const AesCipher cipher = AesCipher::fromPassPhrase("0123456789ABCDEF0123456789ABCDEF");
    for (int size : {0, 1, 15, 16, 17, 31, 32, 1000}) {
        const QByteArray plain(size, 'x');
        const QByteArray sealed = cipher.encrypt(plain);
        EXPECT_EQ(sealed.size() % 16, 0) << size;
        EXPECT_EQ(sealed.isEmpty(), plain.isEmpty()) << size;
        QByteArray back;
        ASSERT_TRUE(cipher.decrypt(sealed, &back)) << size;
        EXPECT_EQ(back, plain) << size;
    }
}

TEST(AesCipher, KeyAndVectorComeFromTheDigestHalves)
{
    const QByteArray phrase = "5B0E7F2C91A44D6E8C3B17D09A6F2E41";
    const QByteArray digest = QCryptographicHash::hash(phrase, QCryptographicHash::Md5).toHex();
    const AesCipher derived = AesCipher::fromPassPhrase(phrase);
    const AesCipher explicitKey(digest.left(16), digest.right(16));
    EXPECT_EQ(derived.encrypt("shader source"), explicitKey.encrypt("shader source"));
}

TEST(AesCipher, RefusesDataThatIsNotAValidCipherText)
{
    const AesCipher cipher = AesCipher::fromPassPhrase("0123456789ABCDEF0123456789ABCDEF");
    const AesCipher other = AesCipher::fromPassPhrase("FEDCBA9876543210FEDCBA9876543210");
    QByteArray sealed = cipher.encrypt(QByteArray(40, 'p'));
    QByteArray out = "stale";
    EXPECT_FALSE(cipher.decrypt(sealed.left(sealed.size() - 1), &out)); // not whole blocks
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(other.decrypt(sealed, &out)); // wrong key: padding does not check out
    EXPECT_FALSE(cipher.decrypt(QByteArray(32, 'z'), &out)); // never enciphered
}
