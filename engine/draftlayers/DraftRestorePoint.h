#pragma once

// The restore point of an open draft: a whole copy of its folder, as it
// stood when the draft was opened or last saved with commit, kept in
// <work root>/cache2/restorepoint/restore_point. Closing with discard puts
// the copy back in place of the draft folder. There is one such folder for
// the whole engine, so one view keeps a restore point at a time.
//
// Runs on the IO thread of the view that keeps it; the record has no lock.

#include "FolderSwap.h"

#include <QString>

#include <cstdint>
#include <memory>

class DraftEntity;
class ExportDraftInfo;

class DraftRestorePoint {
public:
    DraftRestorePoint();
    ~DraftRestorePoint();
    DraftRestorePoint(const DraftRestorePoint&) = delete;
    DraftRestorePoint& operator=(const DraftRestorePoint&) = delete;

    // <work root>/cache2/restorepoint, created on the way.
    static QString folder();

    // Copies the draft folder; true when the copy is complete. A failed copy
    // leaves no folder and no record.
    bool create(DraftEntity* draft);
    // The copy still has the size it had right after copying.
    bool isIntact() const;
    // Puts the copy in place of the draft folder. False also after a
    // replacement when the draft is newer than the auto-save lists it
    // empties (see the definition).
    bool restore(DraftEntity* draft, const FolderSwapProbe& probe = {});
    // True when no copy folder is left; nothing without a copy path.
    bool remove(bool forget);
    // Forgets the record; the copy folder stays on disk.
    void reset();

    bool valid = false;
    int64_t recordedSize = 0;
    QString copyPath;
    std::unique_ptr<ExportDraftInfo> infoCopy;
    int32_t infoPaintVer = 0;
};
