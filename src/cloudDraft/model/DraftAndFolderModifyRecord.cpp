#include "cloudDraft/model/DraftAndFolderModifyRecord.h"


namespace orv::app {

DraftAndFolderModifyRecord::DraftAndFolderModifyRecord(QObject* parent)
    : QObject(parent)
{
}

void DraftAndFolderModifyRecord::setId(qint64 value)
{
    m_id = value;
    emit idChanged();
}

void DraftAndFolderModifyRecord::setUserId(int value)
{
    m_userId = value;
    emit userIdChanged();
}

void DraftAndFolderModifyRecord::setType(int value)
{
    m_type = value;
    emit typeChanged();
}

void DraftAndFolderModifyRecord::setTime(qint64 value)
{
    m_time = value;
    emit timeChanged();
}

void DraftAndFolderModifyRecord::setParam1(const QString& value)
{
    m_param1 = value;
    emit param1Changed();
}

void DraftAndFolderModifyRecord::setParam2(const QString& value)
{
    m_param2 = value;
    emit param2Changed();
}

void DraftAndFolderModifyRecord::setParam3(const QString& value)
{
    m_param3 = value;
    emit param3Changed();
}

void DraftAndFolderModifyRecord::setParam4(const QString& value)
{
    m_param4 = value;
    emit param4Changed();
}

void DraftAndFolderModifyRecord::setParam5(const QString& value)
{
    m_param5 = value;
    emit param5Changed();
}

} // namespace orv::app
