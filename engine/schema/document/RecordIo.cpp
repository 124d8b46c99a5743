#include "RecordIo.h"

#include "SchemaLog.h"

#include <google/protobuf/message.h>

#include <climits>
#include <memory>

namespace orv::schema {

bool parseRecord(const void* data, std::size_t size, google::protobuf::Message& record,
                 const char* what)
{
    const std::string typeName = record.GetTypeName();
    if (size > std::size_t(INT_MAX)) {
        qCWarning(lcOrvRecords, "parseRecord %s: %zu bytes exceed the record size limit (%s)", what,
                  size, typeName.c_str());
        return false;
    }
    // Parse into a fresh record so that a failure cannot leave partial content.
    std::unique_ptr<google::protobuf::Message> parsed(record.New());
    if (!parsed->ParseFromArray(data, int(size))) {
        qCWarning(lcOrvRecords, "parseRecord %s: %zu bytes are not a valid %s record", what, size,
                  typeName.c_str());
        return false;
    }
    record.GetReflection()->Swap(&record, parsed.get());
    return true;
}

bool parseRecord(const std::string& bytes, google::protobuf::Message& record, const char* what)
{
    return parseRecord(bytes.data(), bytes.size(), record, what);
}

} // namespace orv::schema
