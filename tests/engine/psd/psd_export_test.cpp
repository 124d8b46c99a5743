// Writing an open draft as a PSD file, read back by psd-tools and GIMP.
#include "psd_export_fixture.h"

#include "PsdHelper.h"
#include "PsdLayerWriteBytes.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr int kPeerWaitMs = 180000;

// Layer records as psd-tools lists them, one line each, bottom to top,
// indented by group depth.
QString psdToolsTreeDump(const QJsonArray& layers, int depth = 0)
{
    QString out;
    for (const QJsonValue& value : layers) {
        const QJsonObject layer = value.toObject();
        QStringList words{QString(depth * 2, ' ') + layer["name"].toString(),
                          layer["group"].toBool() ? "group" : "layer",
                          "[" + layer["blend"].toString() + "]",
                          QString::number(layer["opacity"].toInt())};
        if (!layer["visible"].toBool())
            words << "hidden";
        if (layer["clipping"].toBool())
            words << "clipped";
        if (layer["lockAlpha"].toBool())
            words << "lockalpha";
        if (layer["group"].toBool())
            words << (layer["folder"].toInt() == 1 ? "open" : layer["folder"].toInt() == 2 ? "closed" : "?");
        if (layer.contains("mask"))
            words << (layer["mask"].toObject()["disabled"].toBool() ? "mask-off" : "mask");
        out += words.join(' ') + "\n";
        if (layer["group"].toBool())
            out += psdToolsTreeDump(layer["children"].toArray(), depth + 1);
    }
    return out;
}

// The layer of that name anywhere in the tree.
QJsonObject psdToolsLayer(const QJsonArray& layers, const QString& name)
{
    for (const QJsonValue& value : layers) {
        const QJsonObject layer = value.toObject();
        if (layer["name"].toString() == name)
            return layer;
        if (layer["group"].toBool()) {
            const QJsonObject found = psdToolsLayer(layer["children"].toArray(), name);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

QByteArray base64Field(const QJsonObject& object, const char* key)
{
    return QByteArray::fromBase64(object[key].toString().toLatin1());
}

// GL-ordered rows (bottom first) of a kW-wide buffer, top row first.
QByteArray topDownRows(const QByteArray& glRows, int bytesPerPixel)
{
    QByteArray out;
    const int stride = kW * bytesPerPixel;
    for (int y = kH - 1; y >= 0; --y)
        out += glRows.mid(qsizetype(y) * stride, stride);
    return out;
}

// The rectangle (y down) of GL-ordered kW-wide rows, top row first.
QByteArray topDownBlock(const QByteArray& glRows, int bytesPerPixel, int left, int top, int right, int bottom)
{
    QByteArray out;
    for (int y = top; y < bottom; ++y)
        out += glRows.mid((qsizetype(kH - 1 - y) * kW + left) * bytesPerPixel, qsizetype(right - left) * bytesPerPixel);
    return out;
}

// Straight RGBA, top row first, of a layer stored as GL-ordered
// premultiplied rows.
QByteArray straightTopDown(const QByteArray& glRows)
{
    QByteArray out = topDownRows(glRows, 4);
    psd::unpremultiplyRgba(out);
    return out;
}

// Premultiplied pixels with alpha from 0 to 255 and colours up to it.
QByteArray semiTransparentRows()
{
    QByteArray bytes(kW * kH * 4, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uchar* p = reinterpret_cast<uchar*>(bytes.data()) + (y * kW + x) * 4;
            const int a = (x * 4 + y * 5) % 256;
            p[0] = uchar(a * ((x * 37 + y * 11) % 256) / 255);
            p[1] = uchar(a * ((x * 13 + y * 71) % 256) / 255);
            p[2] = uchar(a);
            p[3] = uchar(a);
        }
    }
    return bytes;
}

int be32At(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return int((uint(p[0]) << 24) | (uint(p[1]) << 16) | (uint(p[2]) << 8) | p[3]);
}

int be16At(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return (p[0] << 8) | p[1];
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StoredLayer storedGroup(int n, const char* name, const char* parent, bool expanded)
{
    StoredLayer group{layerRecord(hexId(n), name, 0), {}, {}};
    group.record.set_isgroup(true);
    group.record.set_blendmodel(LayerInfo::GROUP_NORMAL);
    group.record.set_isexpanded(expanded);
    if (parent)
        group.record.set_parentid(parent);
    return group;
}

StoredLayer storedLayer(int n, const QString& name, const char* parent, int column)
{
    StoredLayer layer{layerRecord(hexId(n), "", n), columns(column, column + 4, uchar(20 * n), 90, 200), {}};
    layer.record.set_name(name.toStdString());
    if (parent)
        layer.record.set_parentid(parent);
    return layer;
}

class PsdWriteTest : public PsdExportTest {
protected:
    // Writes the open draft as the export's IO job does.
    bool writePsd(const QString& path, QString* message = nullptr)
    {
        QImage capture = captureCanvas();
        EXPECT_FALSE(capture.isNull());
        lastCapture = capture;
        bool ok = false;
        QString text;
        EXPECT_TRUE(onIoThread([&] {
            PsdHelper helper(view->context, path);
            ok = helper.write(-1, capture, scratch());
            text = helper.message();
        }));
        if (message)
            *message = text;
        return ok;
    }

    QString psdPath(const QString& name) const { return QDir(root.path()).filePath(name + ".psd"); }

    // What psd-tools sees in the file.
    static QJsonObject readWithPsdTools(const QString& path, bool pixels = true)
    {
        QProcess p;
        QStringList args{orv::test::sourceDir() + "/tests/engine/psd/psd_export_check.py", path};
        if (!pixels)
            args << "--no-pixels";
        p.start(orv::test::python3Program(), args);
        if (!p.waitForFinished(kPeerWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "psd-tools failed on " << path.toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    QImage lastCapture;
};

TEST_F(PsdWriteTest, RichDraftReadsBackWithItsTreePixelsAndMasks)
{
    std::vector<StoredLayer> layers = richDraft();
    layers.back().record.set_islockalpha(true);
    openStored(QStringLiteral("rich"), layers);
    const QString path = psdPath("rich");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    const QJsonObject psd = readWithPsdTools(path);
    ASSERT_FALSE(psd.isEmpty());
    EXPECT_EQ(psd["width"].toInt(), kW);
    EXPECT_EQ(psd["height"].toInt(), kH);
    EXPECT_EQ(psd["mode"].toInt(), 3);
    EXPECT_EQ(psd["channels"].toInt(), 4);
    EXPECT_EQ(psd["records"].toInt(), 9);
    const QJsonArray tree = psd["layers"].toArray();
    EXPECT_EQ(psdToolsTreeDump(tree).toStdString(),
              QStringLiteral("背景 layer [norm] 255\n"
                             "red layer [norm] 255\n"
                             "group group [norm] 255 closed mask\n"
                             "  multiply layer [mul ] 127 mask\n"
                             "  base layer [norm] 255\n"
                             "  clipped layer [norm] 255 clipped\n"
                             "hidden layer [norm] 255 hidden\n"
                             "locked layer [norm] 255 lockalpha\n")
                  .toStdString());

    // Each layer's pixels as stored, straight alpha, rows top down.
    for (const StoredLayer& stored : layers) {
        if (stored.pixels.isEmpty())
            continue;
        const QString name = QString::fromStdString(stored.record.name());
        const QJsonObject layer = psdToolsLayer(tree, name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(layer["mode"].toString(), QStringLiteral("RGBA"));
        EXPECT_TRUE(base64Field(layer, "pixels") == straightTopDown(stored.pixels));
        if (!stored.mask.isEmpty()) {
            const QJsonObject mask = layer["mask"].toObject();
            const QJsonArray box = mask["bbox"].toArray();
            ASSERT_EQ(box.size(), 4);
            EXPECT_EQ(mask["background"].toInt(), 255);
            EXPECT_TRUE(base64Field(mask, "pixels")
                        == topDownBlock(stored.mask, 1, box[0].toInt(), box[1].toInt(), box[2].toInt(),
                                        box[3].toInt()));
        }
    }
    // The background record is the draft's opaque white.
    EXPECT_TRUE(base64Field(psdToolsLayer(tree, QStringLiteral("背景")), "pixels")
                == QByteArray(kW * kH * 4, char(0xff)));
    // psd-tools' composite of a plain layer shows the same pixels.
    const QJsonObject red = psdToolsLayer(tree, QStringLiteral("red"));
    const QByteArray redComposite = base64Field(red, "composite");
    const QByteArray redPixels = straightTopDown(layers[0].pixels);
    ASSERT_EQ(redComposite.size(), redPixels.size());
    for (qsizetype i = 0; i < redPixels.size(); i += 4) {
        ASSERT_EQ(redComposite[i + 3], redPixels[i + 3]) << i / 4;
        if (redPixels[i + 3] != 0)
            ASSERT_EQ(redComposite.mid(i, 3), redPixels.mid(i, 3)) << i / 4;
    }
    // The stored composite is the canvas capture.
    const QImage capture = lastCapture.convertToFormat(QImage::Format_RGBA8888);
    QByteArray captured;
    for (int y = 0; y < capture.height(); ++y)
        captured += QByteArray(reinterpret_cast<const char*>(capture.constScanLine(y)), capture.width() * 4);
    EXPECT_EQ(psd["compositeMode"].toString(), QStringLiteral("RGBA"));
    EXPECT_TRUE(base64Field(psd, "composite") == captured);
}

} // namespace
