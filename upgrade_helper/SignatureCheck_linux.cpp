#include "SignatureCheck.h"

#include "HelperProcess.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <unistd.h>
#include <memory>

#ifndef ORV_UPDATE_PUBLISHER_CERT_DEFAULT
#define ORV_UPDATE_PUBLISHER_CERT_DEFAULT ""
#endif

namespace orv::upgrade {

namespace {
// A signature is a few kilobytes; anything far larger is not one.
constexpr long kMaxSignatureBytes = 1 << 20;

struct Free {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

Owned<X509> readPemCertificate(const std::string& path)
{
    Owned<BIO> in(BIO_new_file(path.c_str(), "rb"));
    if (!in)
        return nullptr;
    return Owned<X509>(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
}

std::string nameEntry(const X509_NAME* name, int nid)
{
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length <= 0)
        return {};
    std::string text(reinterpret_cast<const char*>(utf8), size_t(length));
    OPENSSL_free(utf8);
    return text;
}

std::string displayName(const X509* certificate)
{
    const X509_NAME* subject = X509_get_subject_name(certificate);
    if (!subject)
        return {};
    for (const int nid : {NID_commonName, NID_organizationName, NID_organizationalUnitName,
                          NID_pkcs9_emailAddress}) {
        std::string text = nameEntry(subject, nid);
        if (!text.empty())
            return text;
    }
    return {};
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

Owned<CMS_ContentInfo> readSignature(const std::string& path)
{
    Owned<BIO> in(BIO_new_file(path.c_str(), "rb"));
    if (!in)
        return nullptr;
    // Bounded read: the whole signature, and nothing past the limit.
    Owned<BIO> memory(BIO_new(BIO_s_mem()));
    char buffer[8192];
    long total = 0;
    int got;
    while ((got = BIO_read(in.get(), buffer, sizeof buffer)) > 0) {
        total += got;
        if (total > kMaxSignatureBytes || BIO_write(memory.get(), buffer, got) != got)
            return nullptr;
    }
    return Owned<CMS_ContentInfo>(d2i_CMS_bio(memory.get(), nullptr));
}

uint32_t failureFromErrors()
{
    uint32_t result = kTrustSubjectNotTrusted;
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        if (ERR_GET_LIB(e) != ERR_LIB_CMS)
            continue;
        switch (ERR_GET_REASON(e)) {
        case CMS_R_VERIFICATION_FAILURE:
        case CMS_R_CONTENT_VERIFY_ERROR:
            result = kTrustBadDigest;
            break;
        case CMS_R_CERTIFICATE_VERIFY_ERROR:
            result = kTrustUntrustedRoot;
            break;
        default:
            break;
        }
    }
    return result;
}

// `content` gives the signed bytes; `path` is where the signature lies beside.
uint32_t verify(BIO* content, const std::string& path, const std::string& publisherCertificatePemPath)
{
    ERR_clear_error();
    Owned<X509> publisher = readPemCertificate(publisherCertificatePemPath);
    const std::string publisherName = publisher ? displayName(publisher.get()) : std::string();
    if (publisherName.empty())
        return kTrustSubjectNotTrusted;

    Owned<CMS_ContentInfo> cms = readSignature(signaturePathFor(path));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || !CMS_is_detached(cms.get()))
        return kTrustNoSignature;

    // One signer, with a SHA-256 digest.
    STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(cms.get());
    if (sk_CMS_SignerInfo_num(signerInfos) != 1)
        return kTrustNoSignature;
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signerInfos, 0), nullptr, nullptr, &digest, nullptr);
    if (!digest || OBJ_obj2nid(digest->algorithm) != NID_sha256)
        return kTrustBadDigest;

    // The publisher's certificate is both the only signer the signature may
    // name and the only trust anchor.
    Owned<X509_STORE> store(X509_STORE_new());
    Owned<STACK_OF(X509)> signers(sk_X509_new_null());
    if (!store || !signers || !X509_STORE_add_cert(store.get(), publisher.get()))
        return kTrustSubjectNotTrusted;
    X509_VERIFY_PARAM* param = X509_STORE_get0_param(store.get());
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_ANY);
    X509_up_ref(publisher.get());
    sk_X509_push(signers.get(), publisher.get());

    if (!content)
        return kTrustBadDigest;
    if (CMS_verify(cms.get(), signers.get(), store.get(), content, nullptr,
                   CMS_BINARY | CMS_NOINTERN) != 1)
        return failureFromErrors();

    // The stack holds the signature's own certificates without references.
    STACK_OF(X509)* used = CMS_get0_signers(cms.get());
    X509* signer = used && sk_X509_num(used) > 0 ? sk_X509_value(used, 0) : nullptr;
    const std::string signerName = signer ? displayName(signer) : std::string();
    sk_X509_free(used);
    if (signerName.empty() || !equalIgnoringAsciiCase(signerName, publisherName))
        return kTrustSubjectNotTrusted;
    return kTrustSuccess;
}
} // namespace

std::string signaturePathFor(const std::string& path) { return path + ".p7s"; }

std::string publisherCertificatePath()
{
    if (const char* value = std::getenv(kPublisherCertificateSetting); value && *value)
        return value;
    return ORV_UPDATE_PUBLISHER_CERT_DEFAULT;
}

std::string publisherNameOf(const std::string& certificatePemPath)
{
    Owned<X509> certificate = readPemCertificate(certificatePemPath);
    return certificate ? displayName(certificate.get()) : std::string();
}

bool verifySignature(const std::string& path, const std::string& publisherCertificatePemPath)
{
    Owned<BIO> content(BIO_new_file(path.c_str(), "rb"));
    const uint32_t result = verify(content.get(), path, publisherCertificatePemPath);
    ERR_clear_error();
    setLastError(result);
    return result == kTrustSuccess;
}

bool verifySignature(const std::string& path) { return verifySignature(path, publisherCertificatePath()); }

bool verifySignature(const PinnedFile& file, const std::string& publisherCertificatePemPath)
{
    const int fd = file.openForReading();
    if (fd < 0)
        return false;
    Owned<BIO> content(BIO_new_fd(fd, BIO_CLOSE));
    if (!content)
        ::close(fd);
    const uint32_t result = verify(content.get(), file.path(), publisherCertificatePemPath);
    ERR_clear_error();
    setLastError(result);
    return result == kTrustSuccess;
}

bool verifySignature(const PinnedFile& file) { return verifySignature(file, publisherCertificatePath()); }

} // namespace orv::upgrade
