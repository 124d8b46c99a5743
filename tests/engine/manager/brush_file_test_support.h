#pragma once

// Brush files made by hand for the reader's tests, and a work root with the
// image folders the reader writes into.

#include "brush_object_test_support.h"

#include "BrushShareHelper.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv::test {

class BrushFileTest : public BrushObjectTest {
protected:
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);
    // Files in "brushIcons" and "textures".
    int imageFileCount() const;
    QStringList imageFiles() const;
    void removeImageFiles() const;
};

// Deletes the records the reader handed over.
struct BrushListOwner {
    QList<Brush*>& list;
    ~BrushListOwner() { qDeleteAll(list); }
};

Brush brushRecord(const char* id, const char* name);
QByteArray serialize(const Brush& record);
QByteArray brushBytes(const char* id, const char* name);

// nextRecord written as the record start plus delta.
struct NextRelative {
    int delta;
};

// One record of the multi-brush layout; lengths follow the bytes unless
// overridden.
struct RecordSpec {
    QByteArray brush;
    QByteArray icon, shape, texture, secondShape, secondTexture;
    qint32 shapeBuiltIn = 0, textureBuiltIn = 0;
    bool hasSecond = false;
    std::optional<qint32> brushLength;
    std::optional<qint32> iconLength;
    std::optional<NextRelative> nextOverride;
    static RecordSpec of(const QByteArray& brush)
    {
        RecordSpec s;
        s.brush = brush;
        return s;
    }
};

class FileBuilder {
public:
    FileBuilder(int version, int lineType) : m_version(version), m_lineType(lineType) {}
    FileBuilder& add(const RecordSpec& spec)
    {
        m_records << spec;
        return *this;
    }
    // The header's size field holds the real size.
    QByteArray build() const;

private:
    int m_version;
    int m_lineType;
    QList<RecordSpec> m_records;
};

// The version 1 layout; a non-zero override replaces the written length.
QByteArray singleBrushFile(const QByteArray& brush, const QByteArray& icon, const QByteArray& shape,
                           const QByteArray& texture, qint32 brushLengthOverride = 0,
                           qint32 textureLengthOverride = 0);

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool contains(const QString& text) const;
    QString text() const;
};

} // namespace orv::test
