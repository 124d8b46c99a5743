#pragma once

#include <QString>

#include <functional>

namespace orv::app {

// Puts a downloaded draft folder in place of the local one so that a kill at
// any moment leaves the old draft or the new one, never a mix: the old
// folder goes to a backup outside the drafts folder (the engine never lists
// it, and unlike the temporary folder it is not emptied at start), and a
// marker next to it records how far the swap got. recoverAll, run at
// start, rolls back every swap that was not committed and finishes the
// committed ones.
class DraftDownloadSwap {
public:
    enum class Step { Begun = 1, BackedUp = 2, Placed = 3, Committed = 4 };

    // Where backups and markers live: a folder of the work root.
    static QString journalRoot();
    static QString backupPathOf(const QString& draftId);
    static QString markerPathOf(const QString& draftId);

    // parentFolderId: the local draft's folder, so a rolled-back draft can
    // be listed there again.
    DraftDownloadSwap(const QString& draftId, const QString& target, const QString& staging,
                      const QString& parentFolderId);

    // Backs the target up and moves (else copies, without "logs") the
    // staging folder in. False with everything put back when a step fails.
    bool place(QString* error = nullptr);
    // The new folder is the draft's now: the backup and the marker go.
    bool commit();
    // Undoes place: the new files go back to the staging folder, the
    // backup back to the target.
    void rollback();

    bool oldExisted() const { return m_oldExists; }
    // The step hook stopped the swap: the caller leaves everything as it is.
    bool stopped() const { return m_stopped; }
    QString backupPath() const { return backupPathOf(m_draftId); }

    // Finishes or rolls back every swap a kill left; the number handled.
    static int recoverAll();
    // Rolls back or finishes the swap of one draft when a marker is left.
    static bool recoverOne(const QString& draftId);

    // Tests: asked after each step is written; false stops the swap there,
    // as a kill would (nothing more is done, nothing is put back).
    using StepHook = std::function<bool(const QString& draftId, Step step)>;
    static void setStepHook(StepHook hook);

private:
    bool writeMarker(Step step);
    bool stepAllowed(Step step);

    QString m_draftId;
    QString m_target;
    QString m_staging;
    QString m_parentFolderId;
    bool m_oldExists = false;
    bool m_stopped = false;
};

} // namespace orv::app
