#include "ActionKind.h"
#include "LayerAction.pb.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

QString runProtocDecode(const QString& type, const std::string& bytes)
{
    QProcess protoc;
    protoc.setWorkingDirectory(orv::test::sourceDir() + QStringLiteral("/engine/schema/proto"));
    protoc.start(QStringLiteral(ORV_PROTOC_PATH),
                 {QStringLiteral("-I."), QStringLiteral("--decode=") + type,
                  QStringLiteral("LayerAction.proto")});
    if (!protoc.waitForStarted(10000))
        return QStringLiteral("<protoc did not start>");
    protoc.write(bytes.data(), qint64(bytes.size()));
    protoc.closeWriteChannel();
    protoc.waitForFinished(30000);
    const QString out = QString::fromUtf8(protoc.readAllStandardOutput());
    if (protoc.exitCode() != 0)
        return QStringLiteral("<protoc failed> ") + QString::fromUtf8(protoc.readAllStandardError());
    return out;
}

// protoc, reading the schema files on its own, decodes the envelope our code
// writes and, by the name in its type URL, the packed edit inside it.
TEST(ProtocDecode, ReadsAWrappedEditWithItsRecord)
{
    AddLayerAction add;
    add.set_layerid("layer-7");
    add.set_parentid("group-2");
    add.set_ver(1);
    const auto packed = orv::action::packActionToAny(add, true, {41, 0, 3});
    PaintMsg envelope;
    ASSERT_TRUE(packed->UnpackTo(&envelope));

    const QString outer = runProtocDecode(QStringLiteral("PaintMsg"), envelope.SerializeAsString());
    EXPECT_TRUE(outer.contains(QStringLiteral("userId: 41"))) << outer.toStdString();
    EXPECT_TRUE(outer.contains(QStringLiteral("frameId: 3"))) << outer.toStdString();
    EXPECT_FALSE(outer.contains(QStringLiteral("key:"))) << "canvas key 0 is not written";
    const QString url = QStringLiteral("type_url: \"type.googleapis.com/AddLayerAction\"");
    ASSERT_TRUE(outer.contains(url)) << outer.toStdString();

    const QString inner = runProtocDecode(QStringLiteral("AddLayerAction"), envelope.msg().value());
    EXPECT_EQ(inner, QStringLiteral("layerId: \"layer-7\"\nparentId: \"group-2\"\nver: 1\n"));
}

} // namespace
