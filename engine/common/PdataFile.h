#pragma once

// "pdata.dat": the append-only history of a draft's recorded edits. Records
// follow each other with nothing between them:
//   "PDATA", record version (1), action count, stroke count, payload length N
//   (big-endian 32-bit signed), then N bytes: a google.protobuf.Any packing
//   one PaintPDATA.
// The file is never written in place: new records go into a copy
// ("pdataTmp.dat") that the PDATA journal moves over it.
//
// A PdataFile is a short-lived object of one operation on one thread.

#include "DrawModel.pb.h"

#include <QDataStream>
#include <QFile>
#include <QString>

#include <google/protobuf/any.pb.h>

struct PdataRecord {
    PaintPDATA data;
    int actionCount = 0;
    int strokeCount = 0;
};

class PdataFile {
public:
    static constexpr char kMarker[] = "PDATA";
    static constexpr int kMarkerSize = 5;
    static constexpr int kRecordVersion = 1;
    static constexpr int kRecordHeaderSize = 21;

    explicit PdataFile(const QString& path);
    PdataFile(const PdataFile&) = delete;
    PdataFile& operator=(const PdataFile&) = delete;

    // A missing file reads as an empty history, without error.
    void openForRead();
    bool openForAppend();
    // Copies every byte of the source file into this object's path.
    bool copyFrom(const QString& sourcePath);
    // Writes one record and flushes; false leaves the stream's error to tell.
    bool appendRecord(const google::protobuf::Any* packed, int actionCount, int strokeCount);
    // False at the end and on a damaged record; hasError() tells them apart.
    bool readNext(PdataRecord& record);
    // Sum of the action counts (true) or stroke counts (false) of the record
    // headers from the current position on, payloads skipped; saturates at
    // the int range.
    int sumCounts(bool actions);
    void close();
    void flushAndClose();

    const QString& path() const { return m_path; }
    bool isDone() const { return m_done; }
    bool isOpened() const { return m_opened; }
    bool hasError() const { return m_error; }

private:
    bool markerMatches();
    void markDamaged(const char* why);

    QString m_path;
    QFile m_file;
    QDataStream m_stream;
    bool m_done = false;
    bool m_opened = false;
    bool m_error = false;
};
