#pragma once

#include <QObject>
#include <QString>

namespace orv::app {
// One queued folder or draft edit the server has not received yet; one row of draft_and_folder_modify_record.
// Every setter stores and emits, even when the value does not change.
class DraftAndFolderModifyRecord : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int type READ getType WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(qint64 time READ getTime WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString param1 READ getParam1 WRITE setParam1 NOTIFY param1Changed)
    Q_PROPERTY(QString param2 READ getParam2 WRITE setParam2 NOTIFY param2Changed)
    Q_PROPERTY(QString param3 READ getParam3 WRITE setParam3 NOTIFY param3Changed)
    Q_PROPERTY(QString param4 READ getParam4 WRITE setParam4 NOTIFY param4Changed)
    Q_PROPERTY(QString param5 READ getParam5 WRITE setParam5 NOTIFY param5Changed)

public:
    explicit DraftAndFolderModifyRecord(QObject* parent = nullptr);

    qint64 getId() const { return m_id; }
    int getUserId() const { return m_userId; }
    int getType() const { return m_type; }
    qint64 getTime() const { return m_time; }
    QString getParam1() const { return m_param1; }
    QString getParam2() const { return m_param2; }
    QString getParam3() const { return m_param3; }
    QString getParam4() const { return m_param4; }
    QString getParam5() const { return m_param5; }

    void setId(qint64 value);
    void setUserId(int value);
    void setType(int value);
    void setTime(qint64 value);
    void setParam1(const QString& value);
    void setParam2(const QString& value);
    void setParam3(const QString& value);
    void setParam4(const QString& value);
    void setParam5(const QString& value);

    // Kinds of edit.
    static constexpr int TYPE_SAVE_FOLDERS = 1;
    static constexpr int TYPE_MOVE_DRAFT_AND_FOLDERS = 2;
    static constexpr int TYPE_RENAME_FOLDER = 5;
    static constexpr int TYPE_DELETE_DRAFTS = 6;
    static constexpr int TYPE_DELETE_FOLDERS = 7;

signals:
    void idChanged();
    void userIdChanged();
    void typeChanged();
    void timeChanged();
    void param1Changed();
    void param2Changed();
    void param3Changed();
    void param4Changed();
    void param5Changed();

private:
    qint64 m_id = 0;
    int m_userId = 0;
    int m_type = 0;
    qint64 m_time = 0;
    QString m_param1;
    QString m_param2;
    QString m_param3;
    QString m_param4;
    QString m_param5;
};

} // namespace orv::app
