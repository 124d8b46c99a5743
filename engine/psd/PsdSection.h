#pragma once

#include <QString>
#include <QtGlobal>

class PaintContext;
class QFile;

// One part of a PSD file. A section reads or writes its own bytes at the
// file's current position and keeps the user-facing text of its failure.
// All numbers in the file are big-endian.
class PSDSection {
public:
    explicit PSDSection(PaintContext* context) : m_context(context) {}
    virtual ~PSDSection() = default;
    PSDSection(const PSDSection&) = delete;
    PSDSection& operator=(const PSDSection&) = delete;

    // Bytes written, negative on failure.
    virtual qint64 writeBytes(QFile& file) = 0;
    // True when read and accepted; the file is then at the next section.
    virtual bool readBytes(QFile& file) = 0;
    virtual bool validate() { return true; }
    virtual QString errorString() const { return m_message; }

    PaintContext* context() const { return m_context; }

protected:
    PaintContext* m_context = nullptr;
    QString m_message;
};
