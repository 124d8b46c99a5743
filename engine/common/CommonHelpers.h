#pragma once

#include <QString>

#include <cstdint>

namespace google::protobuf {
class Any;
class Message;
class MessageLite;
} // namespace google::protobuf

// Fills record from the file at path. A missing file answers false and
// leaves record as it was; otherwise record is cleared first.
bool parseProtoFromFile(google::protobuf::MessageLite& record, const QString& path);

// A new Any holding record; the caller owns it.
google::protobuf::Any* newAny(const google::protobuf::Message& record);

// The operating system's id of the calling thread.
uint32_t currentThreadId();

// Three pairwise different values from randomInt(), drawn in order.
void threeDistinctSeeds(int& first, int& second, int& third);

// The first `length` (1 to 24) characters of a random UUID in URL-safe
// Base64 with padding; empty outside that range.
QString randomShortId(int length);
QString randomShortId();
