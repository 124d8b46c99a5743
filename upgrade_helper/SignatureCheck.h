#pragma once

#include <cstdint>
#include <string>

namespace orv::upgrade {
class PinnedFile;
}

// Code signature check of the installer and the application.
//
// On Windows the file's embedded Authenticode signature is verified with
// WinVerifyTrust, and the signing certificate's simple display name must be
// the publisher name the build fixes (ORV_UPDATE_PUBLISHER_NAME).
//
// On Linux a file is signed by a detached CMS signature beside it
// ("<file>.p7s", DER, SHA-256) made with the publisher's certificate. The
// publisher certificate (PEM) is the one the helper's setting names; its
// simple display name is the publisher name the signer must carry.
namespace orv::upgrade {

// Verification results, as the thread's last error reports them.
inline constexpr uint32_t kTrustSuccess = 0;
inline constexpr uint32_t kTrustNoSignature = 0x800B0100u;       // no or unreadable signature
inline constexpr uint32_t kTrustBadDigest = 0x80096010u;         // the file does not match it
inline constexpr uint32_t kTrustSubjectNotTrusted = 0x800B0004u; // another signer or publisher
inline constexpr uint32_t kTrustUntrustedRoot = 0x800B0109u;     // the signer's certificate is not accepted

// Verifies `path` and checks its signer is the publisher. Sets the last
// error to the result and returns whether it is 0.
bool verifySignature(const std::string& path);

// The same for the pinned file: on Windows the file held open, on Linux the
// pinned copy's bytes against the signature beside its original path.
bool verifySignature(const PinnedFile& file);

#if !defined(_WIN32)
// The environment variable and build setting that name the publisher
// certificate; the environment wins when set.
inline constexpr char kPublisherCertificateSetting[] = "ORV_UPDATE_PUBLISHER_CERT";

// The signature file that belongs to `path`.
std::string signaturePathFor(const std::string& path);

// The publisher certificate's path from the setting; empty when unset.
std::string publisherCertificatePath();

// The publisher name of the PEM certificate file: its subject's CN, else O,
// else OU, else e-mail address, the way a certificate's simple display name
// is chosen. Empty when the file cannot be read or the subject has none.
std::string publisherNameOf(const std::string& certificatePemPath);

// Verifies `path` against its detached signature with the publisher
// certificate at `publisherCertificatePemPath` as the only trusted signer,
// and checks the signer's display name equals the publisher's (ASCII case
// ignored). Sets the last error to the result and returns whether it is 0.
bool verifySignature(const std::string& path, const std::string& publisherCertificatePemPath);

bool verifySignature(const PinnedFile& file, const std::string& publisherCertificatePemPath);
#endif

} // namespace orv::upgrade
