#include "abr_test_writer.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace orv::test::abr {

Bytes& Bytes::u8(int v)
{
    data.append(char(v & 0xFF));
    return *this;
}

Bytes& Bytes::u16(int v)
{
    return u8(v >> 8).u8(v);
}

Bytes& Bytes::i32(int64_t v)
{
    const auto u = uint32_t(v);
    return u8(int(u >> 24)).u8(int(u >> 16)).u8(int(u >> 8)).u8(int(u));
}

Bytes& Bytes::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int s = 56; s >= 0; s -= 8)
        u8(int(bits >> s));
    return *this;
}

Bytes& Bytes::raw(const QByteArray& bytes)
{
    data.append(bytes);
    return *this;
}

Bytes& Bytes::unicode(const QString& text)
{
    i32(text.size() + 1);
    for (const QChar c : text)
        u16(c.unicode());
    return u16(0);
}

Bytes& Bytes::pascal(const QByteArray& text)
{
    return u8(int(text.size())).raw(text);
}

Bytes& Bytes::key(const QByteArray& text)
{
    if (text.size() == 4)
        return i32(0).raw(text);
    return i32(text.size()).raw(text);
}

Bytes& Bytes::rect(int top, int left, int bottom, int right)
{
    return i32(top).i32(left).i32(bottom).i32(right);
}

Bytes& Bytes::align4()
{
    while (data.size() % 4)
        u8(0);
    return *this;
}

void Bytes::setI32(int at, int64_t v)
{
    const auto u = uint32_t(v);
    data[at] = char(u >> 24);
    data[at + 1] = char(u >> 16);
    data[at + 2] = char(u >> 8);
    data[at + 3] = char(u);
}

Desc& Desc::boolean(const QByteArray& k, bool v)
{
    b.key(k).code("bool").u8(v ? 1 : 0);
    ++count;
    return *this;
}

Desc& Desc::unit(const QByteArray& k, const char* u, double v)
{
    b.key(k).code("UntF").code(u).f64(v);
    ++count;
    return *this;
}

Desc& Desc::dbl(const QByteArray& k, double v)
{
    b.key(k).code("doub").f64(v);
    ++count;
    return *this;
}

Desc& Desc::lng(const QByteArray& k, int32_t v)
{
    b.key(k).code("long").i32(v);
    ++count;
    return *this;
}

Desc& Desc::text(const QByteArray& k, const QString& v)
{
    b.key(k).code("TEXT").unicode(v);
    ++count;
    return *this;
}

Desc& Desc::enm(const QByteArray& k, const QByteArray& type, const QByteArray& value)
{
    b.key(k).code("enum").key(type).key(value);
    ++count;
    return *this;
}

QByteArray objectValue(const QByteArray& cls, const Desc::Body& body)
{
    Desc inner;
    if (body)
        body(inner);
    Bytes out;
    out.unicode(QString()).key(cls).i32(inner.count).raw(inner.b.data);
    return out.data;
}

Desc& Desc::object(const QByteArray& k, const QByteArray& cls, const Body& body)
{
    b.key(k).code("Objc").raw(objectValue(cls, body));
    ++count;
    return *this;
}

Desc& Desc::objects(const QByteArray& k, const std::vector<std::pair<QByteArray, Body>>& elements)
{
    b.key(k).code("VlLs").i32(int64_t(elements.size()));
    for (const auto& [cls, body] : elements)
        b.code("Objc").raw(objectValue(cls, body));
    ++count;
    return *this;
}

Desc& Desc::rawItems(const QByteArray& bytes, int n)
{
    b.raw(bytes);
    count += n;
    return *this;
}

QByteArray packBitsPlane(const QByteArray& plane, int width, int height, QByteArray* counts)
{
    QByteArray out;
    Bytes sizes;
    for (int y = 0; y < height; ++y) {
        const char* row = plane.constData() + qsizetype(y) * width;
        QByteArray packed;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                packed.append(char(257 - run));
                packed.append(row[x]);
                x += run;
                continue;
            }
            int lit = 1;
            while (x + lit < width && lit < 128 && !(x + lit + 1 < width && row[x + lit] == row[x + lit + 1]))
                ++lit;
            packed.append(char(lit - 1));
            packed.append(row + x, lit);
            x += lit;
        }
        sizes.u16(int(packed.size()));
        out.append(packed);
    }
    if (counts)
        *counts = sizes.data;
    return out;
}

QByteArray tipSamples(const Tip& tip)
{
    const QImage a = tip.alpha.convertToFormat(QImage::Format_Grayscale8);
    Bytes out;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* line = a.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (tip.depth == 16)
                out.u16((line[x] * 1285 + 9) / 10);
            else
                out.u8(line[x]);
        }
    }
    return out.data;
}

namespace {

// Samples with their compression byte (and row counts for PackBits).
QByteArray encodedSamples(const Tip& tip, bool withCompressionByte)
{
    const QByteArray plane = tipSamples(tip);
    const int rowBytes = tip.alpha.width() * (tip.depth / 8);
    Bytes out;
    if (withCompressionByte)
        out.u8(tip.packBits ? 1 : 0);
    if (tip.packBits) {
        QByteArray counts;
        const QByteArray packed = packBitsPlane(plane, rowBytes, tip.alpha.height(), &counts);
        out.raw(counts).raw(packed);
    } else {
        out.raw(plane);
    }
    return out.data;
}

} // namespace

QByteArray v12Computed(int version, const V12Computed& b)
{
    Bytes body;
    body.i32(0).u16(b.spacing);
    if (version == 2)
        body.unicode(b.name);
    body.u16(b.diameter).u16(b.roundness).u16(b.angle).u16(b.hardness);
    body.zeros(4);
    Bytes out;
    out.u16(1).i32(body.size()).raw(body.data);
    return out.data;
}

QByteArray v12Sampled(int version, const V12Sampled& b)
{
    Bytes body;
    body.i32(0).u16(b.spacing);
    if (version == 2)
        body.unicode(b.name);
    body.u8(1).zeros(8);
    body.rect(0, 0, b.tip.alpha.height(), b.tip.alpha.width()).u16(b.depth);
    // Chunks of at most 16384 rows, each with its own compression byte.
    const int height = b.tip.alpha.height();
    for (int row = 0; row < height || row == 0; row += 16384) {
        Tip tip = b.tip;
        tip.depth = 8;
        tip.alpha = b.tip.alpha.copy(0, row, b.tip.alpha.width(), std::min(16384, height - row));
        body.raw(encodedSamples(tip, true));
        if (height == 0)
            break;
    }
    Bytes out;
    out.u16(2).i32(body.size()).raw(body.data);
    return out.data;
}

QByteArray v12File(int version, int count, const std::vector<QByteArray>& records)
{
    Bytes out;
    out.u16(version).u16(count);
    for (const QByteArray& r : records)
        out.raw(r);
    return out.data;
}

namespace {

void channel(Bytes& out, const QByteArray& plane, int w, int h, bool packBits, int length = -1)
{
    QByteArray counts;
    const QByteArray packed = packBits ? packBitsPlane(plane, w, h, &counts) : QByteArray();
    const QByteArray data = packBits ? counts + packed : plane;
    const int declared = length >= 0 ? length : int(data.size()) + 23;
    out.i32(1).i32(declared).i32(8).rect(0, 0, h, w).u16(8).u8(packBits ? 1 : 0).raw(data);
}

QByteArray planeOf(const QImage& image, int which)
{
    QByteArray plane;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            plane.append(char(line[3 * x + which]));
    }
    return plane;
}

QByteArray grey(const QImage& image)
{
    QByteArray plane;
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y)
        plane.append(reinterpret_cast<const char*>(g.constScanLine(y)), g.width());
    return plane;
}

void padTo4(Bytes& out, char pad)
{
    while (out.data.size() % 4)
        out.u8(pad);
}

void patternRecord(Bytes& out, const Pattern& p, char pad)
{
    padTo4(out, pad);
    const int lengthAt = out.size();
    out.i32(0);
    const int w = p.image.width();
    const int h = p.image.height();
    out.i32(1).i32(p.mode).u16(h).u16(w).unicode(p.name).pascal(p.id);
    if (p.mode == 2) {
        for (int i = 0; i < 256; ++i)
            out.u8(i).u8(255 - i).u8(i / 2);
        out.zeros(4);
    }
    out.i32(3);
    const int dataAt = out.size();
    out.i32(0);
    out.rect(0, 0, h, w).i32(p.mode == 3 ? 3 : 1);
    if (p.mode == 3) {
        for (int c = 0; c < 3; ++c)
            channel(out, planeOf(p.image, c), w, h, p.packBits);
    } else {
        channel(out, grey(p.image), w, h, p.packBits);
    }
    if (p.alphaChannel) {
        out.zeros(p.mode == 1 ? 96 : 88);
        channel(out, grey(p.alpha), w, h, p.packBits, p.alphaLength);
    }
    out.setI32(dataAt, out.size() - dataAt - 4);
    out.zeros(p.slack);
    out.setI32(lengthAt, out.size() - lengthAt - 4);
}

int section(Bytes& out, const char* tag)
{
    out.code("8BIM").code(tag);
    const int at = out.size();
    out.i32(0);
    return at;
}

void closeSection(Bytes& out, int at)
{
    out.setI32(at, out.size() - at - 4);
}

} // namespace

V6Layout v6File(const V6File& file)
{
    Bytes out;
    V6Layout layout;
    out.u16(6).u16(file.subversion);
    if (!file.tips.empty()) {
        const int start = out.size();
        const int at = section(out, "samp");
        for (const Tip& tip : file.tips) {
            const int lengthAt = out.size();
            out.i32(0).pascal(tip.id).zeros(file.subversion == 1 ? 10 : 264);
            out.rect(0, 0, tip.alpha.height(), tip.alpha.width()).u16(tip.depth);
            out.raw(encodedSamples(tip, true));
            out.setI32(lengthAt, out.size() - lengthAt - 4);
            out.align4();
        }
        closeSection(out, at);
        layout.sections.push_back({"samp", {start, out.size()}});
    }
    if (!file.patterns.empty()) {
        const int start = out.size();
        const int at = section(out, "patt");
        for (const Pattern& p : file.patterns)
            patternRecord(out, p, file.patternPad);
        padTo4(out, file.patternPad);
        closeSection(out, at);
        layout.sections.push_back({"patt", {start, out.size()}});
    }
    if (file.hasDescriptor) {
        const int start = out.size();
        const int at = section(out, "desc");
        Desc top;
        if (file.descriptor)
            file.descriptor(top);
        out.i32(16).unicode(QString()).key("null").i32(top.count).raw(top.b.data);
        closeSection(out, at);
        layout.sections.push_back({"desc", {start, out.size()}});
    }
    if (file.hasHierarchy) {
        out.align4();
        const int start = out.size();
        const int at = section(out, "phry");
        std::vector<std::pair<QByteArray, Desc::Body>> elements;
        for (const auto& [name, presets] : file.groups) {
            const QString groupName = name;
            elements.push_back({"Grup", [groupName](Desc& d) { d.text("Nm  ", groupName); }});
            for (const QString& p : presets)
                elements.push_back({"preset", [p](Desc& d) { d.text("Nm  ", p); }});
        }
        Desc top;
        top.objects("hierarchy", elements);
        out.i32(16).unicode(QString()).key("null").i32(1).raw(top.b.data);
        closeSection(out, at);
        layout.sections.push_back({"phry", {start, out.size()}});
    }
    layout.bytes = out.data;
    return layout;
}

Desc::Body preset(const QString& name, const Desc::Body& tip, const Desc::Body& extra)
{
    return [name, tip, extra](Desc& d) {
        d.text("Nm  ", name);
        d.object("Brsh", "sampledBrush", tip);
        if (extra)
            extra(d);
    };
}

Desc::Body sampledTip(const QByteArray& id, double diameter, double spacing, double angle, double roundness)
{
    return [=](Desc& d) {
        d.unit("Dmtr", "#Pxl", diameter);
        d.unit("Angl", "#Ang", angle);
        d.unit("Rndn", "#Prc", roundness);
        d.unit("Spcn", "#Prc", spacing);
        d.boolean("Intr", true);
        d.boolean("flipX", false);
        d.boolean("flipY", false);
        d.text("sampledData", QString::fromLatin1(id));
    };
}

Desc::Body computedTip(double diameter, double hardness, double spacing, double angle, double roundness)
{
    return [=](Desc& d) {
        d.unit("Dmtr", "#Pxl", diameter);
        d.unit("Hrdn", "#Prc", hardness);
        d.unit("Angl", "#Ang", angle);
        d.unit("Rndn", "#Prc", roundness);
        d.unit("Spcn", "#Prc", spacing);
        d.boolean("Intr", true);
    };
}

Desc::Body presetList(const std::vector<Desc::Body>& presets)
{
    return [presets](Desc& d) {
        std::vector<std::pair<QByteArray, Desc::Body>> elements;
        for (const Desc::Body& p : presets)
            elements.push_back({"brushPreset", p});
        d.objects("Brsh", elements);
    };
}

QImage discAlpha(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    const double cx = (w - 1) / 2.0;
    const double cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / (w / 2.0);
            const double dy = (y - cy) / (h / 2.0);
            line[x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
        }
    }
    return image;
}

// A shape no rotation or roundness maps onto a disc: a filled left half
// and a thin bar on the right.
QImage starAlpha(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (x < w / 2 || (x > 3 * w / 4 && y > h / 3 && y < 2 * h / 3))
                line[x] = 255;
        }
    }
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace orv::test::abr
