#pragma once

// Writes brush files of versions 1, 2 and 6 byte by byte, the way the tests
// need them: sampled and computed tips, patterns, preset descriptors and the
// set hierarchy. Deliberately independent of the reader.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace orv::test::abr {

class Bytes {
public:
    Bytes& u8(int v);
    Bytes& u16(int v);
    Bytes& i32(int64_t v);
    Bytes& f64(double v);
    Bytes& raw(const QByteArray& bytes);
    Bytes& zeros(int n) { return raw(QByteArray(n, '\0')); }
    // Count of UTF-16 units with the closing NUL, the units, the NUL.
    Bytes& unicode(const QString& text);
    Bytes& pascal(const QByteArray& text);
    // A key or class: four characters as length 0 and the code, else
    // length and bytes.
    Bytes& key(const QByteArray& text);
    Bytes& code(const char* four) { return raw(QByteArray(four, 4)); }
    Bytes& rect(int top, int left, int bottom, int right);
    // Zero bytes up to the next multiple of 4 of the whole file.
    Bytes& align4();
    int size() const { return int(data.size()); }
    void setI32(int at, int64_t v);

    QByteArray data;
};

// The items of a descriptor object; counts what was added.
class Desc {
public:
    using Body = std::function<void(Desc&)>;
    Desc& boolean(const QByteArray& key, bool v);
    Desc& unit(const QByteArray& key, const char* unit, double v);
    Desc& dbl(const QByteArray& key, double v);
    Desc& lng(const QByteArray& key, int32_t v);
    Desc& text(const QByteArray& key, const QString& v);
    Desc& enm(const QByteArray& key, const QByteArray& type, const QByteArray& value);
    Desc& object(const QByteArray& key, const QByteArray& cls, const Body& body);
    // A list whose elements are objects of the given classes and bodies.
    Desc& objects(const QByteArray& key, const std::vector<std::pair<QByteArray, Body>>& elements);
    // Raw item bytes counted as n items.
    Desc& rawItems(const QByteArray& bytes, int n);

    Bytes b;
    int count = 0;
};

// The value bytes of an object: name, class, count, items.
QByteArray objectValue(const QByteArray& cls, const Desc::Body& body);

// A sampled tip: its alpha as 8-bit grey (or 16-bit samples when depth 16).
struct Tip {
    QByteArray id;
    QImage alpha; // Format_Grayscale8
    int depth = 8;
    bool packBits = false;
};

// PackBits rows of a byte plane, with the row byte counts in front.
QByteArray packBitsPlane(const QByteArray& plane, int width, int height, QByteArray* counts);

// Samples of a tip image (8 or 16 bit big-endian, 16-bit values scaled so
// that the reader's conversion gives the same 8-bit value back).
QByteArray tipSamples(const Tip& tip);

// Version 1 or 2 records.
struct V12Computed {
    QString name;
    int spacing = 25;
    int diameter = 30;
    int roundness = 100;
    int angle = 0;
    int hardness = 100;
};
struct V12Sampled {
    QString name;
    int spacing = 10;
    Tip tip;
    int depth = 8;
};
QByteArray v12Computed(int version, const V12Computed& b);
QByteArray v12Sampled(int version, const V12Sampled& b);
// Header (version, count) and the records.
QByteArray v12File(int version, int count, const std::vector<QByteArray>& records);

// Patterns.
struct Pattern {
    QByteArray id;
    QString name;
    int mode = 3;          // 1 grey, 2 indexed, 3 RGB, 7 multichannel
    QImage image;          // RGB or grey source
    bool alphaChannel = false;
    QImage alpha;          // Grayscale8, when alphaChannel
    int alphaLength = 1;   // the extra channel's declared length
    bool packBits = false;
    // Bytes inside the record behind the data, so that the next record
    // starts unaligned.
    int slack = 0;
};

// Whole version 6 files.
struct V6File {
    int subversion = 1;
    std::vector<Tip> tips;
    std::vector<Pattern> patterns;
    // What the patterns' alignment padding is made of.
    char patternPad = 0;
    // The items of the top descriptor (normally one list "Brsh" of presets).
    Desc::Body descriptor;
    bool hasDescriptor = true;
    // Groups of the hierarchy, each with its presets' names.
    std::vector<std::pair<QString, std::vector<QString>>> groups;
    bool hasHierarchy = false;
};
struct V6Layout {
    QByteArray bytes;
    // Start and end of each section ("samp", "patt", "desc", "phry").
    std::vector<std::pair<QByteArray, std::pair<int, int>>> sections;
};
V6Layout v6File(const V6File& file);

// A brush preset: "Nm  " then the tip object, then extra items.
Desc::Body preset(const QString& name, const Desc::Body& tip, const Desc::Body& extra = {});
// A sampled tip object.
Desc::Body sampledTip(const QByteArray& id, double diameter, double spacing, double angle = 0, double roundness = 100);
// A computed tip object.
Desc::Body computedTip(double diameter, double hardness, double spacing, double angle = 0, double roundness = 100);
// The top descriptor with one list "Brsh" of presets.
Desc::Body presetList(const std::vector<Desc::Body>& presets);

// Test images.
QImage discAlpha(int w, int h);
QImage starAlpha(int w, int h);

bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace orv::test::abr
