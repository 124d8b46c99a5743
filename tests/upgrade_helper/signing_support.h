#pragma once

#include <QString>

#include <memory>

// Certificates and detached CMS signatures made at test time with OpenSSL.
namespace orv::test::upgrade {

// The name the tests' publisher certificates carry.
inline constexpr char kPublisherName[] = "Orvina Test Publisher";

class TestPublisher {
public:
    enum class Key { EcP256, Rsa2048 };
    // A fresh key and a self-signed code-signing certificate whose subject
    // carries `commonName` (as CN, or as O when `asOrganization`). A zero
    // serial number takes a random one.
    explicit TestPublisher(const QString& commonName, bool asOrganization = false, long serial = 0,
                           Key key = Key::EcP256);
    ~TestPublisher();
    TestPublisher(const TestPublisher&) = delete;
    TestPublisher& operator=(const TestPublisher&) = delete;

    bool isValid() const;
    bool writeCertificatePem(const QString& path) const;
    bool writePrivateKeyPem(const QString& path) const;

    enum class Digest { Sha256, Sha1 };
    // Writes "<file>.p7s": a DER CMS signature of the file's bytes, detached
    // unless `attached`.
    bool signFile(const QString& file, Digest digest = Digest::Sha256, bool attached = false) const;

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
};

} // namespace orv::test::upgrade
