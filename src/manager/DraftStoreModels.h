#pragma once

#include <OrvDraft.h>

#include <QList>
#include <QObject>
#include <QString>

class OrvFolder;

namespace orv::app {

// The least screen-side wrappers the draft store hands out: each binds one
// engine object and reads it back. The screens' full models grow from
// these; a model bound to null answers empty values.
class DraftModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)

public:
    explicit DraftModel(QObject* parent = nullptr);

    void setIntervalDraft(OrvDraft* draft) { m_draft = draft; }
    Q_INVOKABLE OrvDraft* getInternalDraft() const { return m_draft; }
    QString getId() const;
    QString getName() const;

private:
    OrvDraft* m_draft = nullptr;
};

class DraftFolderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)

public:
    explicit DraftFolderModel(QObject* parent = nullptr);

    void setIntervalFolder(OrvFolder* folder) { m_folder = folder; }
    Q_INVOKABLE OrvFolder* getInternalFolder() const { return m_folder; }
    QString getId() const;
    QString getName() const;
    // New models of the child folders, children of this model.
    Q_INVOKABLE QList<orv::app::DraftFolderModel*> getSubFolders();

private:
    OrvFolder* m_folder = nullptr;
};

// Holds the engine's new-canvas record that createDraft passes on.
class NewDraftParamsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int width READ width WRITE setWidth)
    Q_PROPERTY(int height READ height WRITE setHeight)

public:
    explicit NewDraftParamsModel(QObject* parent = nullptr);

    NewDraftParams* params() { return &m_params; }
    QString title() const { return m_params.title; }
    void setTitle(const QString& title) { m_params.title = title; }
    int width() const { return m_params.width; }
    void setWidth(int width) { m_params.width = width; }
    int height() const { return m_params.height; }
    void setHeight(int height) { m_params.height = height; }

private:
    NewDraftParams m_params;
};

} // namespace orv::app
