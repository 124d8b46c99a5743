#pragma once

// What a full save of an open draft may change, kept aside while it runs, so
// that a save that fails part-way leaves the draft as it was instead of new
// records over old layer pixels. It holds every file of the draft folder and
// of its "layers" folder under a second name in
// <work root>/cache2/savebackup/<draft folder name>; a save replaces files by
// moving new ones over them, so the kept names go on showing the old bytes.
// Photos, textures and audio files are not kept: a save deletes those only
// after it went through.
// Not the restore point: that one must go on holding the draft as of the last
// committed save for "Don't save", and it copies the whole folder, which every
// save would pay for; second names cost next to nothing.
//
// IO thread of the view, one save at a time.

#include <QString>
#include <QStringList>

class DraftSaveBackup {
public:
    // <work root>/cache2/savebackup, created on the way.
    static QString parentFolder();

    DraftSaveBackup() = default;
    // A backup neither put back nor dropped stays on disk for the next
    // opening of the draft (recoverInterrupted).
    ~DraftSaveBackup() = default;
    DraftSaveBackup(const DraftSaveBackup&) = delete;
    DraftSaveBackup& operator=(const DraftSaveBackup&) = delete;

    // Keeps the files of draftFolder; false when they could not all be kept,
    // and then nothing is left of the backup.
    bool take(const QString& draftFolder);
    // Puts the draft folder back as it stood at take: files the save added
    // are deleted, the kept ones replace the saved ones. True when every file
    // is back; the backup is gone then, else it stays for the next opening.
    bool putBack();
    // The save went through: the kept files are deleted.
    void drop();

    // Opening a draft: a backup that a save left whole (the process ended
    // before the save went through or was put back) is put back; one that
    // was never finished is deleted. True when the draft was put back.
    static bool recoverInterrupted(const QString& draftFolder);

private:
    static QString backupFolderOf(const QString& draftFolder);
    static bool putBackFolder(const QString& backupFolder, const QString& draftFolder);

    QString m_draftFolder;
    QString m_backupFolder;
};
