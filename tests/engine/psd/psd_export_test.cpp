// Writing an open draft as a PSD file, read back by psd-tools and GIMP.
#include "psd_export_fixture.h"

#include "AssertsManager.h"
#include "ColorSpaceManager.h"
#include "PsdHelper.h"
#include "PsdLayerWriteBytes.h"
#include "gimp_console.h"
#include "psd_test_bytes.h"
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

// The section lengths of a written file agree with each other: the layer
// info is padded to an even length, the global mask info is empty, and the
// composite follows with RLE.
void expectConsistentSections(const QString& path)
{
    const QByteArray bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 34);
    const qsizetype resources = 30;
    const qsizetype layerSection = resources + 4 + be32At(bytes, resources);
    ASSERT_LT(layerSection + 8, bytes.size());
    const int sectionLength = be32At(bytes, layerSection);
    const int layerInfoLength = be32At(bytes, layerSection + 4);
    EXPECT_EQ(layerInfoLength % 2, 0) << layerInfoLength;
    EXPECT_EQ(sectionLength, layerInfoLength + 8);
    ASSERT_LE(layerSection + 4 + sectionLength + 2, bytes.size());
    EXPECT_EQ(be32At(bytes, layerSection + 8 + layerInfoLength), 0);
    EXPECT_EQ(be16At(bytes, layerSection + 4 + sectionLength), 1);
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
    expectConsistentSections(path);
    const QJsonObject psd = readWithPsdTools(path);
    ASSERT_FALSE(psd.isEmpty());
    EXPECT_EQ(psd["width"].toInt(), kW);
    EXPECT_EQ(psd["height"].toInt(), kH);
    EXPECT_EQ(psd["mode"].toInt(), 3);
    EXPECT_EQ(psd["channels"].toInt(), 4);
    EXPECT_EQ(psd["records"].toInt(), 9);
    // A draft without a resolution: 0 is refused by readers.
    EXPECT_EQ(psd["resolution"].toDouble(), 72.0);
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
    // The group's own mask.
    const QJsonObject groupMask = psdToolsLayer(tree, QStringLiteral("group"))["mask"].toObject();
    const QJsonArray groupBox = groupMask["bbox"].toArray();
    ASSERT_EQ(groupBox.size(), 4);
    EXPECT_TRUE(base64Field(groupMask, "pixels")
                == topDownBlock(layers[1].mask, 1, groupBox[0].toInt(), groupBox[1].toInt(), groupBox[2].toInt(),
                                groupBox[3].toInt()));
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

TEST_F(PsdWriteTest, EveryBlendModeIsWrittenAsItsKey)
{
    // Layer modes 0 to 29, then folders in NORMAL, GROUP_NORMAL and PASS_THROUGH.
    const char* const keys[] = {"norm", "mul ", "scrn", "lddg", "dark", "idiv", "div ", "over", "sLit", "fdiv",
                                "colr", "lum ", "sat ", "diss", "lbrn", "dkCl", "lite", "lgCl", "hLit", "vLit",
                                "lLit", "pLit", "hMix", "diff", "smud", "fsub", "hue ", "lddg", "pass", "norm"};
    std::vector<StoredLayer> layers;
    for (int mode = 0; mode < 30; ++mode) {
        StoredLayer layer = storedLayer(mode + 1, QStringLiteral("m%1").arg(mode), nullptr, mode % 60);
        layer.record.set_blendmodel(LayerInfo::BlendMode(mode));
        layers.push_back(layer);
    }
    // gimpMode: the GIMP constant the group's mode must equal.
    const struct {
        int id;
        const char* name;
        LayerInfo::BlendMode mode;
        const char* key;
        const char* gimpMode;
    } folders[] = {{40, "gNormal", LayerInfo::NORMAL, "pass", "LAYER-MODE-PASS-THROUGH"},
                   {41, "gGroupNormal", LayerInfo::GROUP_NORMAL, "norm", "LAYER-MODE-NORMAL"},
                   {42, "gPass", LayerInfo::PASS_THROUGH, "pass", "LAYER-MODE-PASS-THROUGH"},
                   {43, "gMultiply", LayerInfo::MULTIPLY, "mul ", "LAYER-MODE-MULTIPLY"}};
    for (const auto& f : folders) {
        StoredLayer group = storedGroup(f.id, f.name, nullptr, true);
        group.record.set_blendmodel(f.mode);
        layers.push_back(group);
        const std::string parent = hexId(f.id).toStdString();
        layers.push_back(storedLayer(f.id + 10, QStringLiteral("in%1").arg(f.id), parent.c_str(), 1));
    }
    openStored(QStringLiteral("blends"), layers, [](ExportDraftInfo&, DrawData& d) { d.set_bgishide(true); });
    const QString path = psdPath("blends");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QJsonObject psd = readWithPsdTools(path, false);
    const QJsonArray tree = psd["layers"].toArray();
    ASSERT_EQ(tree.size(), 34);
    for (int mode = 0; mode < 30; ++mode) {
        const QJsonObject layer = psdToolsLayer(tree, QStringLiteral("m%1").arg(mode));
        EXPECT_EQ(layer["blend"].toString(), QLatin1String(keys[mode])) << mode;
        EXPECT_EQ(layer["blendMode"].toString(), QLatin1String(keys[mode])) << mode;
    }
    // A group's mode is the key of its section divider block, which must
    // carry one: psd-tools takes a group without it to have no mode.
    for (const auto& f : folders) {
        const QJsonObject group = psdToolsLayer(tree, QLatin1String(f.name));
        EXPECT_EQ(group["blend"].toString(), QLatin1String(f.key)) << f.name;
        EXPECT_EQ(group["blendMode"].toString(), QLatin1String(f.key)) << f.name;
    }

    // GIMP gives each group the mode of its key.
    const orv::test::GimpFolder folder({QStringLiteral("file-psd")});
    ASSERT_TRUE(folder.isValid());
    QString checks;
    for (const auto& f : folders)
        checks += QStringLiteral(" (report \"%1\" %2)").arg(QLatin1String(f.name), QLatin1String(f.gimpMode));
    const QString script = QStringLiteral(
        "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"%1\" \"%1\")))"
        "       (layers (vector->list (cadr (gimp-image-get-layers image))))"
        "       (report (lambda (name expected)"
        "         (for-each (lambda (layer)"
        "                     (if (string=? (car (gimp-item-get-name layer)) name)"
        "                         (gimp-message (string-append \"psd-group-mode \" name \" \""
        "                           (if (= (car (gimp-layer-get-mode layer)) expected) \"as-key\" \"other\")))))"
        "                   layers))))"
        "%2)")
                               .arg(path, checks);
    const orv::test::GimpRun gimp = orv::test::runGimpBatch(folder, {script}, kPeerWaitMs);
    ASSERT_TRUE(gimp.finished);
    EXPECT_EQ(gimp.exitCode, 0) << gimp.output.toStdString();
    for (const auto& f : folders)
        EXPECT_TRUE(gimp.output.contains(QStringLiteral("psd-group-mode %1 as-key").arg(QLatin1String(f.name))))
            << f.name << "\n" << gimp.output.toStdString();
}

TEST_F(PsdWriteTest, NestedGroupsAndChineseNamesKeepTheirOrderAndState)
{
    const QString longName = QString(200, QChar(0x56FE)) + QStringLiteral("尾");
    const std::string a = hexId(1).toStdString(), b = hexId(3).toStdString();
    std::vector<StoredLayer> layers{storedGroup(1, "组甲", nullptr, true),
                                    storedLayer(2, QStringLiteral("图层一"), a.c_str(), 0),
                                    storedGroup(3, "组乙", a.c_str(), false),
                                    storedLayer(4, QStringLiteral("子图层"), b.c_str(), 8),
                                    storedLayer(5, QStringLiteral("图层二"), a.c_str(), 16),
                                    storedLayer(6, QStringLiteral("最上面"), nullptr, 24),
                                    storedLayer(7, longName, nullptr, 32),
                                    storedLayer(8, QString(), nullptr, 40)};
    layers[0].record.set_opacity(0.5f);
    layers[2].record.set_visible(false);
    layers[2].record.set_clipmasktype(LayerInfo::MASK_TOP);
    openStored(QStringLiteral("nested"), layers, [](ExportDraftInfo&, DrawData& d) {
        d.set_bgishide(true);
        d.set_ppi(150);
    });
    const QString path = psdPath("nested");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QJsonObject psd = readWithPsdTools(path);
    EXPECT_EQ(psd["records"].toInt(), 10);
    EXPECT_EQ(psd["resolution"].toDouble(), 150.0);
    const QJsonArray tree = psd["layers"].toArray();
    EXPECT_EQ(psdToolsTreeDump(tree).toStdString(),
              (QStringLiteral("组甲 group [norm] 127 open\n"
                              "  图层一 layer [norm] 255\n"
                              "  组乙 group [norm] 255 hidden clipped closed\n"
                              "    子图层 layer [norm] 255\n"
                              "  图层二 layer [norm] 255\n"
                              "最上面 layer [norm] 255\n")
               + longName + QStringLiteral(" layer [norm] 255\n图层8 layer [norm] 255\n"))
                  .toStdString());
    for (const StoredLayer& stored : layers) {
        if (stored.pixels.isEmpty() || stored.record.name().empty())
            continue;
        const QString name = QString::fromStdString(stored.record.name());
        EXPECT_TRUE(base64Field(psdToolsLayer(tree, name), "pixels") == straightTopDown(stored.pixels))
            << name.toStdString();
    }
}

TEST_F(PsdWriteTest, SemiTransparentPixelsAreWrittenStraightAndExact)
{
    StoredLayer soft{layerRecord(hexId(1), "soft", 1), semiTransparentRows(), {}};
    openStored(QStringLiteral("soft"), {soft}, [](ExportDraftInfo&, DrawData& d) { d.set_bgishide(true); });
    const QString path = psdPath("soft");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QJsonObject layer = psdToolsLayer(readWithPsdTools(path)["layers"].toArray(), QStringLiteral("soft"));
    const QByteArray expected = straightTopDown(soft.pixels);
    const QByteArray pixels = base64Field(layer, "pixels");
    const QByteArray composite = base64Field(layer, "composite");
    ASSERT_EQ(pixels.size(), expected.size());
    ASSERT_EQ(composite.size(), expected.size());
    int semiTransparent = 0;
    for (qsizetype i = 0; i < expected.size(); i += 4) {
        ASSERT_EQ(pixels.mid(i, 4).toHex(), expected.mid(i, 4).toHex()) << "pixel " << i / 4;
        // psd-tools composites in floating point and truncates: colours of
        // semi-transparent pixels may come out one level lower, never more.
        const int alpha = uchar(expected[i + 3]);
        ASSERT_EQ(uchar(composite[i + 3]), alpha) << "pixel " << i / 4;
        for (int c = 0; alpha != 0 && c < 3; ++c) {
            const int drop = uchar(expected[i + c]) - uchar(composite[i + c]);
            if (alpha == 255)
                ASSERT_EQ(drop, 0) << "pixel " << i / 4;
            else
                ASSERT_TRUE(drop == 0 || drop == 1) << "pixel " << i / 4 << " drop " << drop;
        }
        semiTransparent += alpha > 0 && alpha < 255;
    }
    EXPECT_GT(semiTransparent, kW * kH / 2);
}

TEST_F(PsdWriteTest, CmykDraftWritesFiveChannelsPerRecord)
{
    std::vector<StoredLayer> layers{storedLayer(1, QStringLiteral("ink"), nullptr, 0)};
    StoredLayer masked = storedLayer(2, QStringLiteral("masked"), nullptr, 8);
    masked.mask = maskHiding(0, 8);
    masked.record.set_maskcreated(true);
    masked.record.set_maskstopped(true);
    layers.push_back(masked);
    // The export makes the draft's CMYK profile the working one; later tests
    // start from sRGB again.
    struct WorkingSpaceReset {
        ~WorkingSpaceReset() { ColorSpaceManager::getInstance()->setColorSpace(ColorSpaceManager::kSrgbName); }
    } reset;
    openStored(QStringLiteral("cmyk"), layers,
               [](ExportDraftInfo&, DrawData& d) { d.set_colorspace("JapanColor2011Coated"); });
    const QString path = psdPath("cmyk");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QByteArray bytes = fileBytes(path);
    ASSERT_GE(bytes.size(), 26);
    EXPECT_EQ(be16At(bytes, 12), 5);
    EXPECT_EQ(be16At(bytes, 24), 4);
    const QJsonObject psd = readWithPsdTools(path);
    EXPECT_EQ(psd["mode"].toInt(), 4);
    EXPECT_EQ(psd["channels"].toInt(), 5);
    const QJsonArray tree = psd["layers"].toArray();
    ASSERT_EQ(tree.size(), 3);
    const QJsonArray plain{0, 1, 2, 3, -1};
    const QJsonArray withMask{0, 1, 2, 3, -1, -2};
    EXPECT_EQ(psdToolsLayer(tree, QStringLiteral("背景"))["channels"].toArray(), plain);
    EXPECT_EQ(psdToolsLayer(tree, QStringLiteral("ink"))["channels"].toArray(), plain);
    EXPECT_EQ(psdToolsLayer(tree, QStringLiteral("masked"))["channels"].toArray(), withMask);
    // A switched-off mask stays switched off.
    EXPECT_TRUE(psdToolsLayer(tree, QStringLiteral("masked"))["mask"].toObject()["disabled"].toBool());
    // Inks are stored inverted: the white background is "no ink" to a reader.
    EXPECT_TRUE(base64Field(psdToolsLayer(tree, QStringLiteral("背景")), "pixels") == QByteArray(kW * kH * 4, '\0'));
}

// The resolution and profile blocks as psd-tools and a colour management
// library read them: the draft's own profile, whichever space was working
// before (another draft's), and its resolution (72 when it has none) in both
// directions.
struct PsdBlocksCase {
    const char* name;
    const char* colorSpace; // as the draft stores it
    const char* profile;    // the profile file it names
    const char* iccSpace;   // the profile's colour space signature
    const char* description;
    int ppi;
    double resolution;
    const char* workingBefore;
};

void PrintTo(const PsdBlocksCase& c, std::ostream* os)
{
    *os << c.name;
}

class PsdResourceBlocksTest : public PsdWriteTest, public ::testing::WithParamInterface<PsdBlocksCase> {};

TEST_P(PsdResourceBlocksTest, ResolutionAndProfileAreTheDraftsOwn)
{
    const PsdBlocksCase& c = GetParam();
    struct WorkingSpaceReset {
        ~WorkingSpaceReset() { ColorSpaceManager::getInstance()->setColorSpace(ColorSpaceManager::kSrgbName); }
    } reset;
    const QByteArray profile = AssertsManager::read(QLatin1String(c.profile));
    ASSERT_FALSE(profile.isEmpty());
    openStored(QLatin1String(c.name), {storedLayer(1, QStringLiteral("ink"), nullptr, 0)},
               [&c](ExportDraftInfo&, DrawData& d) {
                   d.set_colorspace(c.colorSpace);
                   d.set_ppi(c.ppi);
               });
    ColorSpaceManager::getInstance()->setColorSpace(QLatin1String(c.workingBefore));
    const QString path = psdPath(QLatin1String(c.name));
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QJsonObject psd = readWithPsdTools(path, false);
    ASSERT_FALSE(psd.isEmpty());
    EXPECT_EQ(psd["mode"].toInt(), QLatin1String(c.iccSpace) == QLatin1String("CMYK") ? 4 : 3);
    const QByteArray written = base64Field(psd, "icc");
    EXPECT_TRUE(written == profile) << "a profile of " << written.size() << " bytes: "
                                    << psd["iccDescription"].toString().toStdString();
    EXPECT_EQ(psd["iccColorSpace"].toString(), QLatin1String(c.iccSpace));
    if (c.description)
        EXPECT_EQ(psd["iccDescription"].toString(), QString::fromUtf8(c.description));
    EXPECT_FALSE(psd.contains("iccError")) << psd["iccError"].toString().toStdString();
    const QJsonObject resolution = psd["resolutionBlock"].toObject();
    EXPECT_EQ(resolution["horizontal"].toDouble(), c.resolution);
    EXPECT_EQ(resolution["vertical"].toDouble(), c.resolution);
    // Pixels per inch, sizes in inches.
    EXPECT_EQ(resolution["units"].toArray(), (QJsonArray{1, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, PsdResourceBlocksTest,
    ::testing::Values(
        PsdBlocksCase{"srgb", "sRGB_IEC61966-2-1", "cms/rgb/sRGB_IEC61966-2-1", "RGB", "sRGB IEC61966-2.1", 300, 300.0,
                      "JapanColor2011Coated"},
        PsdBlocksCase{"p3", "Display P3", "cms/rgb/Display P3", "RGB", "Display P3", 0, 72.0, "sRGB_IEC61966-2-1"},
        PsdBlocksCase{"cmyk", "JapanColor2011Coated", "cms/cmyk/JapanColor2011Coated", "CMYK", nullptr, 350, 350.0,
                      "sRGB_IEC61966-2-1"},
        PsdBlocksCase{"unnamed", "", "cms/rgb/sRGB_IEC61966-2-1", "RGB", "sRGB IEC61966-2.1", 96, 96.0,
                      "Display P3"}),
    [](const ::testing::TestParamInfo<PsdBlocksCase>& info) { return std::string(info.param.name); });

TEST_F(PsdWriteTest, GimpOpensOurFilesWithoutAWarning)
{
    std::vector<StoredLayer> layers = richDraft();
    layers.push_back(storedLayer(20, QString(40, QChar(0x56FE)), nullptr, 4));
    openStored(QStringLiteral("gimp"), layers);
    const QString path = psdPath("gimp");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();

    // GIMP reads PSD files through its PSD plug-in.
    const orv::test::GimpFolder folder({QStringLiteral("file-psd")});
    ASSERT_TRUE(folder.isValid());
    const QString load = QStringLiteral(
        "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"%1\" \"%1\"))))"
        " (gimp-message (string-append \"psd-check-opened \" (number->string (car (gimp-image-get-layers image))))))")
                             .arg(path);
    const orv::test::GimpRun gimp = orv::test::runGimpBatch(folder, {load}, kPeerWaitMs);
    ASSERT_TRUE(gimp.finished);
    const QString& log = gimp.output;
    EXPECT_EQ(gimp.exitCode, 0) << log.toStdString();
    // Top level: background, red, the group, hidden, locked and the long name.
    EXPECT_TRUE(log.contains(QStringLiteral("psd-check-opened 6"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("batch command executed successfully"))) << log.toStdString();
    // Anything GIMP says besides our own line and its shutdown chatter about
    // its tile cache is a complaint about the file.
    for (const QString& line : log.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("psd-check-opened")) || line.contains(QStringLiteral("gegl_tile_cache_destroy"))
            || line.contains(QStringLiteral("GeglBuffers leaked")))
            continue;
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("warning|error|unsupported|invalid|fail|corrupt"),
                                                      QRegularExpression::CaseInsensitiveOption)))
            << line.toStdString();
    }
}

// Layers that hold a few pixels of a larger canvas, as a PSD of small
// layers imports them: each is written at its content, where it stood, and
// psd-tools and GIMP read the same pixels there.
TEST_F(PsdWriteTest, SmallLayersAreWrittenAtTheirContentWhereTheyStand)
{
    struct Small {
        const char* name;
        int left, top, right, bottom;
    };
    const Small smalls[] = {{"dot", 5, 4, 8, 6}, {"corner", kW - 1, kH - 1, kW, kH}, {"strip", 0, 20, kW, 21}};
    QList<PsdTestLayer> records;
    std::vector<QByteArray> straight; // RGBA, rows top down
    for (const Small& small : smalls) {
        PsdTestLayer record;
        record.left = small.left;
        record.top = small.top;
        record.right = small.right;
        record.bottom = small.bottom;
        record.name = QString::fromLatin1(small.name);
        const int area = (small.right - small.left) * (small.bottom - small.top);
        QByteArray planes[4];
        QByteArray rgba(area * 4, '\0');
        for (int i = 0; i < area; ++i) {
            const uchar pixel[4] = {uchar(40 + i * 17), uchar(200 - i * 3), uchar(i * 29 + small.left), 255};
            for (int c = 0; c < 4; ++c) {
                planes[c].append(char(pixel[c]));
                rgba[i * 4 + c] = char(pixel[c]);
            }
        }
        record.channels = {{0, planes[0]}, {1, planes[1]}, {2, planes[2]}, {-1, planes[3]}};
        records.append(record);
        straight.push_back(rgba);
    }
    const QString source = psdPath("small-source");
    ASSERT_TRUE(writePsdTestFile(source, psdTestFile(kW, kH, records)));
    NewDraftParams params;
    params.createFromPsd = source;
    drafts.emplace_back(DraftEntity::createNew(params));
    ASSERT_TRUE(open(drafts.back().get()));
    ASSERT_TRUE(errorText().isEmpty()) << errorText().toStdString();

    const QString path = psdPath("small");
    QString message;
    ASSERT_TRUE(writePsd(path, &message)) << message.toStdString();
    expectConsistentSections(path);
    const QJsonArray tree = readWithPsdTools(path)["layers"].toArray();
    for (size_t i = 0; i < std::size(smalls); ++i) {
        const Small& small = smalls[i];
        SCOPED_TRACE(small.name);
        const QJsonObject layer = psdToolsLayer(tree, QString::fromLatin1(small.name));
        ASSERT_FALSE(layer.isEmpty());
        const QJsonArray box = layer["bbox"].toArray();
        ASSERT_EQ(box.size(), 4);
        EXPECT_EQ(QList<int>({box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()}),
                  QList<int>({small.left, small.top, small.right, small.bottom}));
        EXPECT_TRUE(base64Field(layer, "pixels") == straight[i]);
    }

    // GIMP places each layer at the same offset with the same size.
    const orv::test::GimpFolder folder({QStringLiteral("file-psd")});
    ASSERT_TRUE(folder.isValid());
    const QString load = QStringLiteral(
        "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"%1\" \"%1\"))))"
        " (map (lambda (l) (gimp-message (string-append \"psd-check-layer \" (car (gimp-item-get-name l))"
        " \" \" (number->string (car (gimp-drawable-offsets l))) \" \" (number->string (cadr (gimp-drawable-offsets l)))"
        " \" \" (number->string (car (gimp-drawable-width l))) \" \" (number->string (car (gimp-drawable-height l))))))"
        " (vector->list (cadr (gimp-image-get-layers image)))))")
                             .arg(path);
    const orv::test::GimpRun gimp = orv::test::runGimpBatch(folder, {load}, kPeerWaitMs);
    ASSERT_TRUE(gimp.finished);
    EXPECT_EQ(gimp.exitCode, 0) << gimp.output.toStdString();
    for (const Small& small : smalls) {
        const QString line = QStringLiteral("psd-check-layer %1 %2 %3 %4 %5")
                                 .arg(QString::fromLatin1(small.name))
                                 .arg(small.left)
                                 .arg(small.top)
                                 .arg(small.right - small.left)
                                 .arg(small.bottom - small.top);
        EXPECT_TRUE(gimp.output.contains(line)) << line.toStdString() << "\n" << gimp.output.toStdString();
    }
}

TEST_F(PsdWriteTest, ExportLeavesTheDraftsRecordsAsTheyWere)
{
    openStored(QStringLiteral("records"), richDraft());
    DraftEntity* draft = view->context->draft;
    const auto snapshot = [draft] {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        return std::make_pair(draft->drawData.SerializeAsString(), draft->autoDrawData.SerializeAsString());
    };
    const auto before = snapshot();
    ASSERT_TRUE(writePsd(psdPath("records")));
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(PsdWriteTest, StopDuringTheLayerSectionLeavesNoCompleteFile)
{
    openStored(QStringLiteral("stop"), richDraft());
    QImage capture = captureCanvas();
    ASSERT_FALSE(capture.isNull());
    const QString path = psdPath("stop");
    view->context->beginProgress(PaintContext::kProgressExport, QStringLiteral("正在导出PSD"));
    view->context->cancelExport = false;

    // Hold the render thread so that the writer waits at its first job, the
    // collection of the layer records, with the sections before it written.
    queueGate();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::atomic<bool>>(false);
    PaintContext* context = view->context;
    OrvCanvas* canvas = scratch();
    context->ioThread->post([context, path, capture, canvas, done, result]() mutable {
        PsdHelper helper(context, path);
        *result = helper.write(-1, capture, canvas);
        *done = true;
    });
    const bool collecting = spinWait([&] {
        std::lock_guard<std::recursive_mutex> lock(view->jobsMutex);
        for (const ViewJob& job : view->jobs) {
            if (job.id == QLatin1String("LayerMaskSection::collectPsdLayers"))
                return true;
        }
        return false;
    }, 60000);
    view->context->cancelExport = true;
    releaseGate();
    ASSERT_TRUE(collecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, kPsdIoWaitMs));
    // Stopped: reported as done without error, so the caller moves nothing;
    // the file holds the sections before the layers and nothing more.
    EXPECT_TRUE(result->load());
    const QByteArray bytes = fileBytes(path);
    ASSERT_GE(bytes.size(), 34);
    EXPECT_EQ(bytes.size(), 34 + be32At(bytes, 30));
    view->context->cancelExport = false;
}

TEST_F(PsdWriteTest, UnwritableFolderFailsWithTheSystemsText)
{
    openStored(QStringLiteral("unwritable"), richDraft());
    // A file where the folder should be: no file can be made inside it.
    const QString notAFolder = QDir(root.path()).filePath("not-a-folder");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile probe(notAFolder + "/x.psd");
    EXPECT_FALSE(probe.open(QIODevice::ReadWrite));
    const QString systemText = probe.errorString();
    QString message;
    EXPECT_FALSE(writePsd(notAFolder + "/x.psd", &message));
    EXPECT_EQ(message, QStringLiteral("创建目标文件失败！") + systemText);
    EXPECT_FALSE(systemText.isEmpty());
}

TEST_F(PsdWriteTest, NoDraftOrNoLayersIsAFailureNotAnEmptyFile)
{
    openStored(QStringLiteral("nodraft"), richDraft());
    QImage capture = captureCanvas();
    ASSERT_FALSE(capture.isNull());
    PaintContext* context = view->context;
    DraftEntity* draft = context->draft;
    LayerManager* manager = context->layerManager;
    // Each case runs with the render thread held, so nothing else reads the
    // fields taken away meanwhile.
    const auto writeWithout = [&](bool withDraft, bool withLayers, QString* message) {
        queueGate();
        context->draft = withDraft ? draft : nullptr;
        context->layerManager = withLayers ? manager : nullptr;
        auto done = std::make_shared<std::atomic<bool>>(false);
        bool ok = true;
        const QString path = psdPath("nodraft");
        context->ioThread->post([&, done] {
            PsdHelper helper(context, path);
            ok = helper.write(-1, capture, scratch());
            *message = helper.message();
            *done = true;
        });
        const bool finished = spinWait([&] { return done->load(); }, kPsdIoWaitMs);
        context->draft = draft;
        context->layerManager = manager;
        releaseGate();
        EXPECT_TRUE(finished);
        return ok;
    };
    QString message;
    EXPECT_FALSE(writeWithout(false, true, &message));
    EXPECT_EQ(message, QStringLiteral("未加载草稿"));
    EXPECT_FALSE(writeWithout(true, false, &message));
    EXPECT_EQ(message, QStringLiteral("读取PSD图层数据失败"));
}

} // namespace
