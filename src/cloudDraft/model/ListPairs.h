#pragma once

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace orv::app {

// Folder and draft entries handed to the screens together. Owns neither.
class CustomPair : public QObject {
    Q_OBJECT
public:
    explicit CustomPair(QObject* parent = nullptr) : QObject(parent) {}

    void setDraftFolderList(const QList<DraftFolder*>& folders) { m_folders = folders; }
    void setDraftList(const QList<Draft*>& drafts) { m_drafts = drafts; }

public slots:
    QList<orv::app::DraftFolder*> getDraftFolderList() const { return m_folders; }
    QList<orv::app::Draft*> getDraftList() const { return m_drafts; }

private:
    QList<DraftFolder*> m_folders;
    QList<Draft*> m_drafts;
};

// Cloud folder and draft records handed on together. Owns neither; the
// setters take the given lists over and leave them empty. The records belong
// to the manager's lists, which free one as soon as it is gone from the
// database, so the pair watches them and hands out only those still there.
class CloudModelPair : public QObject {
    Q_OBJECT
public:
    explicit CloudModelPair(QObject* parent = nullptr) : QObject(parent) {}

    void setDraftFolderList(QList<CloudDraftFolder*>& folders)
    {
        m_folders = watched(folders);
        folders.clear();
    }
    void setDraftList(QList<CloudDraft*>& drafts)
    {
        m_drafts = watched(drafts);
        drafts.clear();
    }

public slots:
    QList<orv::app::CloudDraftFolder*> getDraftFolderList() const { return live(m_folders); }
    QList<orv::app::CloudDraft*> getDraftList() const { return live(m_drafts); }

private:
    template <typename T>
    static QList<QPointer<T>> watched(const QList<T*>& records)
    {
        QList<QPointer<T>> out;
        out.reserve(records.size());
        for (T* record : records)
            out.append(record);
        return out;
    }
    template <typename T>
    static QList<T*> live(const QList<QPointer<T>>& records)
    {
        QList<T*> out;
        out.reserve(records.size());
        for (const QPointer<T>& record : records)
            if (record)
                out.append(record.data());
        return out;
    }

    QList<QPointer<CloudDraftFolder>> m_folders;
    QList<QPointer<CloudDraft>> m_drafts;
};

class IntStringPair : public QObject {
    Q_OBJECT
    Q_PROPERTY(int first READ getFirst WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(QString second READ getSecond WRITE setSecond NOTIFY secondChanged)
public:
    explicit IntStringPair(QObject* parent = nullptr) : QObject(parent) {}
    IntStringPair(int first, const QString& second, QObject* parent = nullptr)
        : QObject(parent), m_first(first), m_second(second)
    {
    }

    int getFirst() const { return m_first; }
    void setFirst(int first)
    {
        if (m_first == first)
            return;
        m_first = first;
        emit firstChanged();
    }
    QString getSecond() const { return m_second; }
    void setSecond(const QString& second)
    {
        if (m_second == second)
            return;
        m_second = second;
        emit secondChanged();
    }

signals:
    void firstChanged();
    void secondChanged();

private:
    int m_first = 0;
    QString m_second;
};

// One draft's transfer state in the file task manager: a sync state (0 idle,
// 1 syncing, 2 success, 3 error), a message and a progress.
class Triple : public QObject {
    Q_OBJECT
public:
    Triple(int state, const QString& message, int progress)
        : QObject(nullptr), m_state(state), m_message(message), m_progress(progress)
    {
    }

    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }
    QString getMessage() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    int getProgress() const { return m_progress; }
    void setProgress(int progress) { m_progress = progress; }

private:
    int m_state;
    QString m_message;
    int m_progress;
};

} // namespace orv::app
