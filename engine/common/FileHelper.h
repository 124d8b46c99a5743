#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QFile;
class QIODevice;
class QImage;
class QSaveFile;

namespace google::protobuf {
class MessageLite;
}

// The engine's file utilities. Stateless; every function may run on any
// thread. Failures are results (false, 0, empty) with a line in the log.
class FileHelper {
public:
    static constexpr int64_t kChunkSize = 1048576;
    static constexpr int kZeroCheckWindow = 10240;
    static constexpr int kSlowRenameMs = 100;

    FileHelper() = delete;

    // Queries.
    static bool isFileExists(const QString& path);
    static bool isDirExists(const QString& path);
    // Anything at the path, a dangling symbolic link included.
    static bool pathExists(const QString& path);
    // A folder's size is the sum over its listed entries, recursively.
    static int64_t pathBytes(const QString& path);
    // 32 lower-case hex digits; empty when the file cannot be read.
    static QString fileMd5(const QString& path);
    static QByteArray readAll(const QString& path);
    // Null buffer: stores the file size (0 when missing) and answers true.
    // Else reads min(size, *length) bytes and stores the count read.
    static bool readBytes(const QString& path, char* buffer, int64_t* length);
    // Absolute paths of every folder (the start first) and file under path.
    static void collectPaths(const QString& path, QStringList* folders, QStringList* files);

    // Folders.
    static void ensureFolder(const QString& path);
    static void emptyFolder(const QString& path);
    // A symbolic link is removed itself, never what it points to.
    static void deletePath(const QString& path);
    // Each file lands whole or the copy answers false, an older file kept.
    // What leaveOut answers true for (by absolute path) is not copied.
    static bool copyFolder(const QString& source, const QString& target,
                           const std::function<bool(const QString& path)>& leaveOut = {});

    // Copying and transforming.
    static bool copyData(QIODevice& in, QIODevice& out);
    static bool invertFileBytes(const QString& source, const QString& target);
    // Appends the whole source file to the open `out`; bytes written, or 0.
    static int64_t writeToFile(QFile& out, const QString& sourcePath);
    // Writes the next `length` bytes of `in` to a new target file.
    static bool writeToFile(const QString& targetPath, QFile& in, int length);

    // Writing.
    // Replaces the file whole: length, or 0 with the old file left as it was.
    static int64_t writeBytes(const QString& path, const char* data, int64_t length);
    // Replaces the file with the serialized record whole, or leaves it untouched.
    static bool writeToFile(const QString& path, const google::protobuf::MessageLite* record);
    static bool saveImage(const QString& path, const QImage& image, const char* format, int quality);
    // Moves a file or folder onto target, replacing an existing target file.
    static bool rename(const QString& source, const QString& target);
    // Commits only when every byte reached the disk, else discards the new
    // file: QSaveFile alone commits a short file when a buffered write or
    // the sync fails.
    static bool commitWhole(QSaveFile& file);

    // Archives. A failed zip leaves no archive behind and an older one intact.
    static bool zip(const QString& targetZipPath, const QStringList& srcFiles,
                    const QStringList& namesInZip, bool preserveFileTimestamp);
    // Refuses archives with entries that would land outside targetFolder.
    static bool unzipFile(const QString& archivePath, const QString& targetFolder);

    // Maps record paths (file URLs, "qrc:/", "orvrefer://") to local paths
    // before writeToFile opens them; draft storage installs it. Identity
    // until set.
    using PathResolver = QString (*)(const QString&);
    static void setRecordPathResolver(PathResolver resolver);
    static PathResolver recordPathResolver();
};
