#include "signing_support.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace orv::test::upgrade {

struct TestPublisher::Keys {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    ~Keys()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

TestPublisher::TestPublisher(const QString& commonName, bool asOrganization, long serial, Key key)
    : m_keys(new Keys)
{
    m_keys->key = key == Key::Rsa2048 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                      : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    if (!m_keys->key || !cert) {
        X509_free(cert);
        return;
    }
    X509_set_version(cert, 2);
    if (serial == 0) {
        unsigned char random[4] = {};
        RAND_bytes(random, sizeof random);
        serial = 1 + long((unsigned(random[0]) << 16 | unsigned(random[1]) << 8 | random[2]) & 0x7fffff);
    }
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_NAME* name = X509_get_subject_name(cert);
    const QByteArray utf8 = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("CN"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, asOrganization ? "O" : "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(utf8.constData()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, m_keys->key);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_ext_key_usage, "codeSigning"},
                                     std::pair{NID_key_usage, "critical,digitalSignature"}}) {
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    if (X509_sign(cert, m_keys->key, EVP_sha256()) <= 0) {
        X509_free(cert);
        return;
    }
    m_keys->certificate = cert;
}

TestPublisher::~TestPublisher() = default;

bool TestPublisher::isValid() const { return m_keys->key && m_keys->certificate; }

bool TestPublisher::writeCertificatePem(const QString& path) const
{
    BIO* out = BIO_new_file(path.toLocal8Bit().constData(), "wb");
    const bool ok = out && PEM_write_bio_X509(out, m_keys->certificate) == 1;
    BIO_free(out);
    return ok;
}

bool TestPublisher::writePrivateKeyPem(const QString& path) const
{
    BIO* out = BIO_new_file(path.toLocal8Bit().constData(), "wb");
    const bool ok = out && PEM_write_bio_PrivateKey(out, m_keys->key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(out);
    return ok;
}

bool TestPublisher::signFile(const QString& file, Digest digest, bool attached) const
{
    BIO* in = BIO_new_file(file.toLocal8Bit().constData(), "rb");
    if (!in)
        return false;
    const unsigned flags = CMS_BINARY | CMS_PARTIAL | (attached ? 0 : CMS_DETACHED);
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, flags);
    bool ok = cms
        && CMS_add1_signer(cms, m_keys->certificate, m_keys->key,
                           digest == Digest::Sha256 ? EVP_sha256() : EVP_sha1(), flags)
        && CMS_final(cms, in, nullptr, flags) == 1;
    BIO_free(in);
    if (ok) {
        BIO* out = BIO_new_file((file + ".p7s").toLocal8Bit().constData(), "wb");
        ok = out && i2d_CMS_bio(out, cms) == 1;
        BIO_free(out);
    }
    CMS_ContentInfo_free(cms);
    return ok;
}

} // namespace orv::test::upgrade
