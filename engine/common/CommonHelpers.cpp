#include "CommonHelpers.h"

#include "CommonLogging.h"
#include "OrvRandom.h"
#include "thread_facts.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include <exception>
#include <fstream>

bool parseProtoFromFile(google::protobuf::MessageLite& record, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    record.Clear();
    try {
        std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::in | std::ios::binary);
        const bool parsed = in.is_open() && record.ParseFromIstream(&in);
        if (!parsed)
            qCInfo(lcOrvCommon) << "parseProtoFromFile fail" << path;
        return parsed;
    } catch (const std::exception& e) {
        qCInfo(lcOrvCommon) << "parseProtoFromFile fail" << path << e.what();
        return false;
    }
}

google::protobuf::Any* newAny(const google::protobuf::Message& record)
{
    auto* any = new google::protobuf::Any();
    any->PackFrom(record);
    return any;
}

uint32_t currentThreadId()
{
    return orv::platform::GetCurrentThreadId();
}

void threeDistinctSeeds(int& first, int& second, int& third)
{
    first = randomInt();
    second = randomInt();
    third = randomInt();
    while (second == first)
        second = randomInt();
    while (third == first || third == second)
        third = randomInt();
}

QString randomShortId(int length)
{
    if (length < 1 || length > 24)
        return {};
    const QByteArray encoded =
        QUuid::createUuid().toRfc4122().toBase64(QByteArray::Base64UrlEncoding);
    return QString::fromLatin1(encoded.left(length));
}

QString randomShortId()
{
    return randomShortId(22);
}
