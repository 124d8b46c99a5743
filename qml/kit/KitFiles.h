#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the kit's file dialog asks of the file system: where to start, what
// a path is, and the folder the person used last (kept while the program
// runs). GUI thread.
class KitFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit KitFiles(QObject* parent = nullptr);

    // The folder used last when it still exists, else the pictures folder,
    // else the home folder.
    Q_INVOKABLE QUrl startFolder() const;
    Q_INVOKABLE void rememberFolder(const QUrl& folder);
    Q_INVOKABLE QUrl homeFolder() const;

    Q_INVOKABLE bool exists(const QUrl& url) const;
    Q_INVOKABLE bool isFolder(const QUrl& url) const;
    // The folder above; a root folder is its own parent.
    Q_INVOKABLE QUrl parentFolder(const QUrl& folder) const;
    // The file named name in folder. Empty when the name is not one plain
    // file name (empty, ".", "..", or holding a separator).
    Q_INVOKABLE QUrl fileIn(const QUrl& folder, const QString& name) const;
    Q_INVOKABLE QString localPath(const QUrl& url) const;
    // The place a typed path names: as it stands when absolute, "~" for the
    // home folder, else below folder. Empty for an empty text.
    Q_INVOKABLE QUrl typedPath(const QString& text, const QUrl& folder) const;
    // The file name of a path, and the folder that holds it.
    Q_INVOKABLE QString fileName(const QString& path) const;
    Q_INVOKABLE QString folderOf(const QString& path) const;
    // Opens the folder holding the file in the system's file manager; false
    // when there is no such folder or nothing opens it.
    Q_INVOKABLE bool showInFolder(const QString& path) const;

private:
    QUrl m_lastFolder;
};
