#pragma once

#include <OrvDraft.h>
#include <OrvFolder.h>

#include <QObject>
#include <QString>

#include <cstdint>

namespace orv::app {

// The screens' face of one engine draft. It never owns the draft (the
// engine's store keeps every draft for the process) and caches nothing:
// each read asks the engine again, so a rename, move or recovery done
// elsewhere shows on the next read. Unbound, it answers neutral values and
// ignores writes.
class DraftModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(int ownerId READ getOwnerId CONSTANT)
    Q_PROPERTY(QString coverPath READ getCoverPath CONSTANT)
    Q_PROPERTY(int coverWidth READ getCoverWidth CONSTANT)
    Q_PROPERTY(int coverHeight READ getCoverHeight CONSTANT)
    Q_PROPERTY(qint32 time READ getTime CONSTANT)
    Q_PROPERTY(bool isFolder READ isFolder CONSTANT)
    Q_PROPERTY(int ppi READ getPpi CONSTANT)
    Q_PROPERTY(int canvasWidth READ getCanvasWidth CONSTANT)
    Q_PROPERTY(int canvasHeight READ getCanvasHeight CONSTANT)
    Q_PROPERTY(qint64 createTime READ getCreateTime CONSTANT)
    Q_PROPERTY(qint64 paintTime READ getPaintTime CONSTANT)
    Q_PROPERTY(qint64 lineCount READ getLineCount CONSTANT)
    Q_PROPERTY(bool isTouguangtaiOn READ getIsTouguangtaiOn CONSTANT)
    Q_PROPERTY(qint64 size READ getSize CONSTANT)
    Q_PROPERTY(QString parentFolderId READ getParentFolderId WRITE setParentFolderId NOTIFY parentFolderIdChanged)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime WRITE setRecycleTime NOTIFY recycleTimeChanged)
    Q_PROPERTY(QString folderName READ getFolderName WRITE setFolderName NOTIFY folderNameChanged)
    Q_PROPERTY(bool wigglydraw READ isWigglydraw CONSTANT)
    Q_PROPERTY(bool isAnimPro READ isAnimPro CONSTANT)
    Q_PROPERTY(QString colorSpace READ getColorSpace CONSTANT)

public:
    explicit DraftModel(QObject* parent = nullptr);

    Q_INVOKABLE bool isFolder() const { return false; }
    Q_INVOKABLE bool getIsTouguangtaiOn() const;
    Q_INVOKABLE bool isWigglydraw() const;
    Q_INVOKABLE bool isAnimPro() const;
    Q_INVOKABLE QString getId() const;
    Q_INVOKABLE QString getName() const;
    Q_INVOKABLE QString getCoverPath() const;
    Q_INVOKABLE QString getColorSpace() const;
    Q_INVOKABLE int getCoverWidth() const;
    Q_INVOKABLE int getCoverHeight() const;
    // Logs the value it reads.
    Q_INVOKABLE int getPpi() const;
    Q_INVOKABLE int getCanvasWidth() const;
    Q_INVOKABLE int getCanvasHeight() const;
    // The creation time in whole seconds.
    Q_INVOKABLE qint32 getTime() const;
    // These three log the value they read.
    Q_INVOKABLE qint64 getCreateTime() const;
    Q_INVOKABLE qint64 getPaintTime() const;
    Q_INVOKABLE qint64 getLineCount() const;
    Q_INVOKABLE qint64 getSize() const;
    Q_INVOKABLE QString getPath() const;
    Q_INVOKABLE bool isAutoSave() const;
    Q_INVOKABLE int getOwnerId() const;
    Q_INVOKABLE int getImportedImageCount() const;
    // The engine refuses an empty name; the signal goes out all the same,
    // so bindings read back what the engine kept.
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void setIntervalDraft(OrvDraft* draft) { m_draft = draft; }
    Q_INVOKABLE OrvDraft* getInternalDraft() const { return m_draft; }

    qint64 getModifyTime() const;
    // These read the engine; the stored values only trigger a re-read.
    QString getParentFolderId() const;
    QString getFolderName() const;
    qint64 getRecycleTime() const;
    void setParentFolderId(const QString& id);
    void setFolderName(const QString& name);
    void setRecycleTime(qint64 time);

signals:
    void nameChanged();
    void parentFolderIdChanged();
    void recycleTimeChanged();
    void folderNameChanged();

private:
    OrvFolder* parentFolder() const;

    OrvDraft* m_draft = nullptr;
    QString m_parentFolderId;
    qint64 m_recycleTime = 0;
    QString m_folderName;
};

} // namespace orv::app
