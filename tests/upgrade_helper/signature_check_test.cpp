// The detached signature check: only the publisher's own signature over the
// unchanged file passes.
#include "SignatureCheck.h"
#include "HelperProcess.h"
#include "signing_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace orv::upgrade;
using orv::test::upgrade::kPublisherName;
using orv::test::upgrade::TestPublisher;

namespace {
constexpr long kPublisherSerial = 4711;

class SignatureCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(publisher().isValid());
        m_certificate = m_dir.path() + "/publisher.pem";
        ASSERT_TRUE(publisher().writeCertificatePem(m_certificate));
        m_file = m_dir.path() + "/setup.bin";
        writeFile(m_file, QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(70000, 'x'));
    }

    static TestPublisher& publisher()
    {
        static TestPublisher p(kPublisherName, false, kPublisherSerial);
        return p;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    bool check() { return verifySignature(m_file.toStdString(), m_certificate.toStdString()); }

    QTemporaryDir m_dir;
    QString m_certificate;
    QString m_file;
};
} // namespace

TEST_F(SignatureCheck, PublisherSignatureOverUnchangedFilePasses)
{
    ASSERT_TRUE(publisher().signFile(m_file));
    setLastError(99);
    EXPECT_TRUE(check());
    EXPECT_EQ(getLastError(), kTrustSuccess);
    EXPECT_EQ(publisherNameOf(m_certificate.toStdString()), kPublisherName);
}

TEST_F(SignatureCheck, RefusedSignatures)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        uint32_t result;
    };
    TestPublisher other("Someone Else");
    TestPublisher impostor(kPublisherName);
    // Same issuer and serial: the signature names the publisher's certificate
    // but its key did not make it.
    TestPublisher twin(kPublisherName, false, kPublisherSerial);
    const Case cases[] = {
        {"no signature", [] {}, kTrustNoSignature},
        {"garbage signature",
         [this] { writeFile(m_file + ".p7s", QByteArray(300, '\x30')); }, kTrustNoSignature},
        {"truncated signature",
         [this] {
             ASSERT_TRUE(publisher().signFile(m_file));
             QFile f(m_file + ".p7s");
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         kTrustNoSignature},
        {"huge signature file",
         [this] { writeFile(m_file + ".p7s", QByteArray((1 << 20) + 10, '\x30')); }, kTrustNoSignature},
        {"file changed after signing",
         [this] {
             ASSERT_TRUE(publisher().signFile(m_file));
             QFile f(m_file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("echo injected\n");
         },
         kTrustBadDigest},
        {"signature of another file",
         [this] {
             writeFile(m_dir.path() + "/other.bin", "other");
             ASSERT_TRUE(publisher().signFile(m_dir.path() + "/other.bin"));
             ASSERT_TRUE(QFile::rename(m_dir.path() + "/other.bin.p7s", m_file + ".p7s"));
         },
         kTrustBadDigest},
        {"another publisher", [this, &other] { ASSERT_TRUE(other.signFile(m_file)); }, kTrustSubjectNotTrusted},
        {"impostor with the publisher's name", [this, &impostor] { ASSERT_TRUE(impostor.signFile(m_file)); },
         kTrustSubjectNotTrusted},
        {"key not the publisher's", [this, &twin] { ASSERT_TRUE(twin.signFile(m_file)); }, kTrustBadDigest},
        {"SHA-1 digest", [this] { ASSERT_TRUE(publisher().signFile(m_file, TestPublisher::Digest::Sha1)); },
         kTrustBadDigest},
        {"attached signature",
         [this] { ASSERT_TRUE(publisher().signFile(m_file, TestPublisher::Digest::Sha256, true)); },
         kTrustNoSignature},
    };
    for (const auto& c : cases) {
        QFile::remove(m_file + ".p7s");
        writeFile(m_file, QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(70000, 'x'));
        c.prepare();
        setLastError(0);
        EXPECT_FALSE(check()) << c.what;
        EXPECT_EQ(getLastError(), c.result) << c.what;
    }
}

TEST_F(SignatureCheck, PublisherCertificateMustBeUsable)
{
    ASSERT_TRUE(publisher().signFile(m_file));
    struct Case {
        const char* what;
        QString certificate;
    };
    writeFile(m_dir.path() + "/broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    const Case cases[] = {
        {"no setting", QString()},
        {"missing file", m_dir.path() + "/missing.pem"},
        {"not a certificate", m_dir.path() + "/broken.pem"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(verifySignature(m_file.toStdString(), c.certificate.toStdString())) << c.what;
        EXPECT_EQ(getLastError(), kTrustSubjectNotTrusted) << c.what;
    }
}

TEST_F(SignatureCheck, PublisherNamedByOrganizationWhenNoCommonName)
{
    TestPublisher organization("Orvina Studio", true);
    ASSERT_TRUE(organization.isValid());
    const QString pem = m_dir.path() + "/organization.pem";
    ASSERT_TRUE(organization.writeCertificatePem(pem));
    EXPECT_EQ(publisherNameOf(pem.toStdString()), "Orvina Studio");
    ASSERT_TRUE(organization.signFile(m_file));
    EXPECT_TRUE(verifySignature(m_file.toStdString(), pem.toStdString()));
}

TEST_F(SignatureCheck, SettingNamesTheCertificate)
{
    ASSERT_TRUE(publisher().signFile(m_file));
    qputenv(kPublisherCertificateSetting, m_certificate.toLocal8Bit());
    EXPECT_EQ(publisherCertificatePath(), m_certificate.toStdString());
    EXPECT_TRUE(verifySignature(m_file.toStdString()));
    qunsetenv(kPublisherCertificateSetting);
    EXPECT_EQ(signaturePathFor("/a/setup.exe"), "/a/setup.exe.p7s");
}

TEST_F(SignatureCheck, PinnedCopyKeepsTheCheckedBytes)
{
    ASSERT_TRUE(publisher().signFile(m_file));
    const PinnedFile pinned = pinFile(m_file.toStdString());
    ASSERT_TRUE(pinned.isValid());
    EXPECT_EQ(pinned.path(), m_file.toStdString());
    EXPECT_TRUE(verifySignature(pinned, m_certificate.toStdString()));

    // The file changes after pinning: the copy is what was signed, and only
    // the file itself fails now.
    writeFile(m_file, "#!/bin/sh\necho swapped\n");
    EXPECT_TRUE(verifySignature(pinned, m_certificate.toStdString()));
    EXPECT_FALSE(check());

    // The copy itself cannot be changed.
    const int fd = pinned.openForReading();
    ASSERT_GE(fd, 0);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int writer = ::open(self.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_LT(::write(writer, "x", 1), 0);
    EXPECT_NE(::ftruncate(writer, 0), 0);
    ::close(writer);
    ::close(fd);
}

TEST_F(SignatureCheck, PinningNeedsAReadableRegularFile)
{
    setLastError(0);
    EXPECT_FALSE(pinFile((m_dir.path() + "/missing").toStdString()).isValid());
    EXPECT_EQ(getLastError(), uint32_t(ENOENT));
    EXPECT_FALSE(pinFile(m_dir.path().toStdString()).isValid());
    EXPECT_NE(getLastError(), 0u);
}
