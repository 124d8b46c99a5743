#pragma once

// A draft's recorded edits over its two document records and "pdata.dat":
// moving the edits of one record into new pdata.dat records (the draft
// entity's flush), the draft's stroke count and whether its history starts
// by initialising the canvas.

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"

#include <QString>
#include <QStringList>

#include <google/protobuf/any.pb.h>

// File names of one record pair in a draft folder: the document record, its
// brush record and pdata.dat, with the temporary files the flush writes.
struct PdataPairFiles {
    QString paint;
    QString brush;
    QString pdata;
    QString paintTmp;
    QString brushTmp;
    QString pdataTmp;

    // The main pair ("paint.dat", "brush.dat") or the auto-save pair
    // ("paint_as.dat", "brush_as.dat").
    static PdataPairFiles of(const QString& draftFolder, bool autoSave);
    // The journal's targets, in journal order.
    QStringList targets() const { return {paint, brush, pdata}; }
};

enum class PdataFlushResult {
    Unchanged, // nothing to move; nothing written
    Folded,    // redoUndoActions folded into allActions in memory; nothing written
    Moved,     // edits moved into new pdata.dat records; the pair and pdata.dat replaced
    Failed,    // nothing changed on disk or a rollback is pending; records as before
};

// The flush of DraftEntity::addPaintDataToPDATA, on the pair of records
// loaded from draftFolder: with autoSave the auto-save pair (moves above
// 5000 pending edits), else the main pair (moves any). flushFlag (may be
// null) is the entity's flag: set by a move of the main record, cleared when
// writing it fails. Only a move writes, through the journal, and its
// temporary files go once it ended. On failure the records are restored in
// memory; only when the new pdata.dat records could not be written does an
// auto-save record whose undo history is not busy keep its redoUndoActions
// folded into allActions (nothing written).
PdataFlushResult addPaintDataToPDATA(const QString& draftFolder, DrawData& record, BrushData& brushes,
                                     bool autoSave, bool* flushFlag = nullptr);

// A stroke: a DrawLine, or a PaintMsg packing one.
bool isStrokeAction(const google::protobuf::Any& action);

// The draft's stroke count: the auto-save record's drawLineCount when above
// 0, else the strokes of the main allActions, the auto-save allActions and
// redoUndoActions, and every pdata.dat record.
int countDrawLines(const DrawData& mainRecord, const DrawData& autoSaveRecord, const QString& pdataPath);

// Whether the draft's first recorded edit initialises the canvas.
bool startsWithCanvasInit(const DrawData& mainRecord, const DrawData& autoSaveRecord, const QString& pdataPath);
