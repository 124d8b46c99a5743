#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace orv::test {

// A folder tree as text: relative path → "dir", "link:<target>" or the
// file's bytes. Two trees with equal maps hold the same data.
inline void snapshotInto(const QString& root, const QString& rel, QMap<QString, QByteArray>& out)
{
    namespace fs = std::filesystem;
    const QString folder = rel.isEmpty() ? root : root + QLatin1Char('/') + rel;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString name = rel.isEmpty() ? e.fileName() : rel + QLatin1Char('/') + e.fileName();
        const fs::path p(QFile::encodeName(e.filePath()).toStdString());
        std::error_code ec;
        const auto type = fs::symlink_status(p, ec).type();
        if (type == fs::file_type::symlink) {
            out.insert(name, "link:" + QByteArray::fromStdString(fs::read_symlink(p, ec).native()));
        } else if (type == fs::file_type::directory) {
            out.insert(name, "dir");
            snapshotInto(root, name, out);
        } else {
            QFile f(e.filePath());
            out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
}

inline QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    snapshotInto(root, QString(), out);
    return out;
}

inline bool putFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline bool putLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    std::error_code ec;
    std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(link).toStdString(),
                                    ec);
    return !ec;
}

// The part of a snapshot inside the given top folders.
inline QMap<QString, QByteArray> partUnder(const QMap<QString, QByteArray>& tree, const QStringList& tops)
{
    QMap<QString, QByteArray> out;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (tops.contains(it.key().section('/', 0, 0)))
            out.insert(it.key(), it.value());
    }
    return out;
}

// A data root with a file of every kind in several of the listed folders,
// and content of its own beside them.
inline bool fillDataRoot(const QString& root)
{
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 31 % 256));
    return putFile(root + "/config/orvina.ini", "[General]\nlogLevel=3\n")
        && putFile(root + "/config/.hidden", "dot-file")
        && putFile(root + "/db/orvina.db", binary)
        && putFile(root + "/drafts/d1/layer.bin", binary.left(12345))
        && putFile(root + "/drafts/d1/.cover.png", "cover")
        && putFile(root + "/drafts/草稿/空.txt", QByteArray())
        && QDir().mkpath(root + "/drafts/empty/inner")
        && QDir().mkpath(root + "/.secret/inside") && putFile(root + "/log/.keep/x.log", "log")
        && putLink("d1/layer.bin", root + "/drafts/link-to-layer")
        && putFile(root + "/brushThumbs3/a b.png", "thumb")
        && putFile(root + "/notes.txt", "not a listed folder")
        && putFile(root + "/other/kept.txt", "not a listed folder either");
}

} // namespace orv::test
