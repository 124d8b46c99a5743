#pragma once

#include <QString>

#include <functional>

// The work root, the engine's folders below it, and the mapping of the path
// strings the host and the records pass (file URLs, resource URLs,
// "orvrefer://" paths, brush resource keys) onto local or resource paths.
// Every function may run on any thread.
namespace orv::paths {

// The work root, falling back to the application's local data location;
// created on every call.
QString getWorkRootPath();
// Stored unchanged; the host sets it before the engine starts.
void setWorkRootPath(const QString& path);
// The standing folders below the work root, replacing a file of the same
// name; also installs the record path mapping of FileHelper::writeToFile.
void createWorkFolders();

// Older spellings, still used by the view and the engine tests.
inline QString workRoot() { return getWorkRootPath(); }
inline void setWorkRoot(const QString& path) { setWorkRootPath(path); }
inline void ensureWorkFolders() { createWorkFolders(); }

// Absolute path of a folder or file below the work root.
QString underWorkRoot(const QString& relative);
QString cacheDir();
QString undoCacheDir();
QString draftsDir();
QString referencesDir();
QString tmpDir();
// None of these creates anything.
QString getGifCacheDirPath();
QString getAudioTmpDirPath();
QString getAudioPcmDirPath();
// Creates the work root and "brushThumbs3"; empty for a name that would
// leave the folder.
QString getBrushThumbPath(const QString& fileName);
// A free path in "tmp" named by a fresh UUID; nothing is created.
QString genNewTmpFilePath();

// Host strings to local paths: "file:///" URLs (the leading "/" of a Unix
// path is kept), percent escapes decoded, "qrc:/" to ":/".
QString urlToLocalPath(const QString& text);
// "orvrefer://<tail>" to <work root>/references/<tail>; any other text
// unchanged; empty when the tail would leave the references folder.
QString resolveReferPath(const QString& path);

// Short keys of built-in brush resources ("icons/...", "textures...",
// "ps<name>", "pt<name>", any letter case) and their resource paths.
bool isBrushResourceKey(const QString& text);
bool isResourcePathOrBrushKey(const QString& text);
bool isDriveAbsolutePath(const QString& text);
QString brushKeyToResourcePath(const QString& key);
QString resourcePathToBrushKey(const QString& path);
bool brushResourceExists(const QString& path);

// Whether the volume holding the work root has at least 1 GiB available;
// true when the volume cannot be queried. The volume's root path is stored
// through driveName when one is given.
bool hasEnoughDiskSpace(QString* driveName);
// Answers the root path of the volume holding path and the bytes available
// on it to this user; false when that cannot be known.
using VolumeQuery = std::function<bool(const QString& path, QString* rootPath, qint64* available)>;
bool hasEnoughDiskSpace(QString* driveName, const VolumeQuery& query);
// For a write that failed: when the work root's volume has less room than
// the 1 GiB the program keeps for its work, the message that says the disk
// is full and how much room is still needed, the same for every write
// that fails meanwhile (the host shows it once); empty otherwise.
QString diskFullMessage();
QString diskFullMessage(const VolumeQuery& query);
// The message of a failed write: the full disk's when the disk is full,
// else text.
QString diskFullMessageOr(const QString& text);

// How this platform's file systems compare names.
Qt::CaseSensitivity fileNameCaseSensitivity();
// True when path, made absolute and cleaned, lies strictly below folder.
bool isInsideFolder(const QString& path, const QString& folder);
// folder joined with a name taken from a record or the host, or empty when
// the result would not lie strictly below folder.
QString pathInsideFolder(const QString& folder, const QString& name);
// A single path component: not empty, ".", ".." and without separators.
bool isPlainFileName(const QString& name);

} // namespace orv::paths
