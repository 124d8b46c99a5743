#include "ExternalTools.h"
#include "RecordIo.h"
#include "RecordSchemas.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"

#include "test_env.h"

#include "ExportDraftInfoModel.pb.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Records written by the python runtime from the same schema files.
class PythonInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (orv::test::protocPath().isEmpty() || orv::test::pythonWithProtobuf().isEmpty())
            GTEST_SKIP() << "protoc or python protobuf not installed";
        m_modules = orv::test::workDir() + QStringLiteral("/pymodules");
        ASSERT_TRUE(orv::test::generatePythonModules(m_modules));
    }

    std::string write(const QString& script)
    {
        const auto out = orv::test::runPython(
            m_modules, QStringLiteral("import sys\n") + script
                           + QStringLiteral("\nsys.stdout.buffer.write(m.SerializeToString())\n"));
        return out.value_or(std::string("\xff", 1));
    }

    QString m_modules;
};

TEST_F(PythonInterop, PresenceWrapperAndNegativeColourReadAsWritten)
{
    Brush brush;
    ASSERT_TRUE(orv::schema::parseRecord(write(QStringLiteral(
                                             "import BrushModel_pb2\n"
                                             "m = BrushModel_pb2.Brush()\n"
                                             "m.rgbToAlpha.value = False\n"
                                             "m.hollowColor = -0x3c3c3d\n"
                                             "m.tiltWidth = 0.5\n"
                                             "m.shapeRotType = BrushModel_pb2.START_ROT\n"
                                             "p = m.pressureCurvePoints.add(); p.x = 10; p.y = 20\n")),
                                         brush, "python brush"));
    EXPECT_TRUE(brush.has_rgbtoalpha());
    EXPECT_FALSE(brush.rgbtoalpha().value());
    EXPECT_EQ(uint32_t(brush.hollowcolor()), 0xFFC3C3C3u);
    EXPECT_EQ(brush.tiltwidth(), 0.5f);
    EXPECT_EQ(brush.shaperottype(), START_ROT);
    ASSERT_EQ(brush.pressurecurvepoints_size(), 1);
    EXPECT_EQ(brush.pressurecurvepoints(0).y(), 20.0f);
}

TEST_F(PythonInterop, StrokeWithOptionalFieldsAndForeignTypeUrl)
{
    DrawData draft;
    ASSERT_TRUE(orv::schema::parseRecord(
        write(QStringLiteral("import DrawModel_pb2\n"
                             "m = DrawModel_pb2.DrawData()\n"
                             "line = DrawModel_pb2.DrawLine()\n"
                             "line.ver = 38\n"
                             "line.touchStartRot = 0.0\n"
                             "pt = line.points.add(); pt.x = 1.5; pt.secondaryPressure = 0.0\n"
                             "line.points.add().y = 2\n"
                             "m.allActions.add().Pack(line, 'x.y')\n"
                             "m.mpLayers[3].layers.add().id = 'a'\n"
                             "m.users[3].nick = '\\u753b'\n"
                             "m.bgColor = -1\n"
                             "m.afUndoRedo4Reopen.actionIndex = 2\n")),
        draft, "python draft"));
    ASSERT_EQ(draft.allactions_size(), 1);
    EXPECT_EQ(draft.allactions(0).type_url(), "x.y/DrawLine");
    EXPECT_TRUE(orv::schema::anyHolds(draft.allactions(0), "DrawLine"));
    DrawLine line;
    ASSERT_TRUE(draft.allactions(0).UnpackTo(&line));
    EXPECT_EQ(line.ver(), 38);
    EXPECT_TRUE(line.has_touchstartrot());
    EXPECT_TRUE(line.points(0).has_secondarypressure());
    EXPECT_FALSE(line.points(1).has_secondarypressure());
    EXPECT_EQ(draft.mplayers().at(3).layers(0).id(), "a");
    EXPECT_EQ(draft.users().at(3).nick(), "\xe7\x94\xbb");
    EXPECT_EQ(draft.bgcolor(), -1);
    EXPECT_EQ(draft.afundoredo4reopen().actionindex(), 2);
}

TEST_F(PythonInterop, PythonReadsWhatWeWrite)
{
    ExportDraftInfo info;
    info.set_ownerid(44);
    info.set_recycletime(int64_t(1) << 40);
    info.add_draftfileinfo()->set_filepath("/paint_as.dat");
    DrawPoint point;
    point.set_secondarypressure(0.0f);
    const QString path = orv::test::workDir() + QStringLiteral("/records.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string infoBytes = info.SerializeAsString();
    const std::string pointBytes = point.SerializeAsString();
    file.write(QByteArray::number(qsizetype(infoBytes.size())) + '\n');
    file.write(infoBytes.data(), qsizetype(infoBytes.size()));
    file.write(pointBytes.data(), qsizetype(pointBytes.size()));
    file.close();
    const auto out = orv::test::runPython(
        m_modules,
        QStringLiteral("import ExportDraftInfoModel_pb2, DrawModel_pb2\n"
                       "data = open('%1', 'rb').read()\n"
                       "n, rest = data.split(b'\\n', 1)\n"
                       "i = ExportDraftInfoModel_pb2.ExportDraftInfo(); i.ParseFromString(rest[:int(n)])\n"
                       "p = DrawModel_pb2.DrawPoint(); p.ParseFromString(rest[int(n):])\n"
                       "print(i.ownerId, i.recycleTime, i.draftFileInfo[0].filePath,"
                       " p.HasField('secondaryPressure'))\n")
            .arg(path));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "44 1099511627776 /paint_as.dat True\n");
}

} // namespace
