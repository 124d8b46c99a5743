#include "AnimDataManager.h"

#include "AnimData.pb.h"
#include "DraftsLog.h"

#include <QFile>

#include <climits>

namespace {

enum class ReadResult { Missing, Unopened, Unparsed, Parsed };

ReadResult readRecord(const QString& path, AnimData& record)
{
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unopened;
    if (file.size() > INT_MAX)
        return ReadResult::Unparsed;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Unparsed;
    return record.ParseFromArray(bytes.constData(), int(bytes.size())) ? ReadResult::Parsed : ReadResult::Unparsed;
}

bool readLogged(const QString& path, AnimData& record)
{
    switch (readRecord(path, record)) {
    case ReadResult::Missing:
        return false;
    case ReadResult::Unopened:
        qCWarning(lcOrvDrafts) << "Failed to open file:" << path;
        return false;
    case ReadResult::Unparsed:
        qCWarning(lcOrvDrafts) << "Failed to parse anim data from file:" << path;
        return false;
    case ReadResult::Parsed:
        return true;
    }
    return false;
}

} // namespace

bool AnimDataManager::restoreAnimData(const QString& path, AnimData* record)
{
    return record && readLogged(path, *record);
}

bool AnimDataManager::readAnimDataLenient(const QString& path, AnimData* record)
{
    if (!record)
        return false;
    const ReadResult result = readRecord(path, *record);
    return result == ReadResult::Parsed || result == ReadResult::Unparsed;
}

QMap<QString, QString> AnimDataManager::getAnimDataLayerAndRootMap(const QString& path)
{
    AnimData record;
    QMap<QString, QString> map;
    if (!readLogged(path, record))
        return map;
    for (const auto& [layer, root] : record.layerandrootidmap())
        map.insert(QString::fromStdString(layer), QString::fromStdString(root));
    return map;
}
