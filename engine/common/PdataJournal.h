#pragma once

// Replacing several files of a draft together. Before a commit replaces its
// targets, it copies each existing target to a backup and writes a journal
// beside the first target ("<first target>.pdata-transaction": one byte per
// target, '1' when it existed, '0' when not). A commit cut short at any
// point is rolled back by recoverPdataJournal, so the targets end up all old
// or all new, never a mix.
//
// Backups are named after their journal
// ("<target>.<first target's file name>.pdata-backup"), so two journals that
// share a target (both record pairs write pdata.dat) never overwrite each
// other's backup. Recovery also accepts a backup under the plain name
// "<target>.pdata-backup".

#include <QString>
#include <QStringList>

#include <functional>

// Copies one file over another through a save file: the target is replaced
// only once the whole source was copied, and left untouched otherwise.
bool copyFileSafely(const QString& from, const QString& to);

// Called after every file operation of a commit or a recovery; answering
// false stops there as if the process had died (nothing is undone). Tests
// use it to stop a commit at each step.
using PdataJournalProbe = std::function<bool()>;

// Replaces each target by its source (equal lengths). Runs recovery first;
// a failure after the journal was written leaves journal and backups for
// recoverPdataJournal. The sources are not removed.
bool commitPdataJournal(const QStringList& sources, const QStringList& targets,
                        const PdataJournalProbe& probe = {});

// Completes the rollback of an interrupted commit; true when nothing is left
// to do. A damaged journal (wrong length, an unknown byte, or a backup that
// is gone) is not left to block the draft for ever: every target that has a
// backup is restored from it, the others stay as they are, and the journal
// is removed with a warning.
bool recoverPdataJournal(const QStringList& targets, const PdataJournalProbe& probe = {});

// File names of the journal of a target list and of a target's backup in it.
QString pdataJournalPath(const QStringList& targets);
QString pdataBackupPath(const QStringList& targets, const QString& target);
