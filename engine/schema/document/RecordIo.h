#pragma once

// Whole-record parsing that never leaves a half-filled record behind.

#include <cstddef>
#include <string>

namespace google::protobuf {
class Message;
}

namespace orv::schema {

// Parses `size` bytes into `record`. On failure (bad encoding, truncated
// data, too deep nesting, invalid UTF-8, more than 2 GiB) the record keeps
// its previous content, a line naming `what` is logged and false returned.
bool parseRecord(const void* data, std::size_t size, google::protobuf::Message& record,
                 const char* what);
bool parseRecord(const std::string& bytes, google::protobuf::Message& record, const char* what);

} // namespace orv::schema
