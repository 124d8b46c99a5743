#include "platform/aes_cipher.h"

#include <QCryptographicHash>
#include <QtGlobal>

#include <openssl/evp.h>

#include <memory>

namespace orv::platform {
namespace {

constexpr int kBlock = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs the whole buffer through EVP; padding is handled by the callers.
bool runCipher(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in,
               QByteArray* out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    out->resize(in.size() + kBlock);
    int written = 0;
    int tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out->data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written,
                         reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
        out->clear();
        return false;
    }
    out->resize(written + tail);
    return true;
}

} // namespace

AesCipher::AesCipher(const QByteArray& key, const QByteArray& iv)
    : m_key(key), m_iv(iv)
{
    Q_ASSERT(key.size() == kBlock && iv.size() == kBlock);
}

AesCipher AesCipher::fromPassPhrase(const QByteArray& passPhrase)
{
    const QByteArray hex = QCryptographicHash::hash(passPhrase, QCryptographicHash::Md5).toHex();
    return AesCipher(hex.left(kBlock), hex.right(kBlock));
}

QByteArray AesCipher::encrypt(const QByteArray& plain) const
{
    if (plain.isEmpty())
        return {};
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray padded = plain;
    padded.append(pad, char(pad));
    QByteArray out;
    runCipher(true, m_key, m_iv, padded, &out);
    return out;
}

bool AesCipher::decrypt(const QByteArray& cipher, QByteArray* out) const
{
    out->clear();
    if (cipher.isEmpty())
        return true;
    if (cipher.size() % kBlock != 0)
        return false;
    QByteArray plain;
    if (!runCipher(false, m_key, m_iv, cipher, &plain))
        return false;
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock)
        return false;
    for (int i = 1; i <= pad; ++i) {
        if (static_cast<unsigned char>(plain[plain.size() - i]) != pad)
            return false;
    }
    plain.chop(pad);
    *out = plain;
    return true;
}

} // namespace orv::platform
