#pragma once

#include <google/protobuf/message.h>

#include <string>
#include <vector>

namespace orv::test {

// The five schema files of the edit records.
const std::vector<std::string>& actionSchemaFiles();

// Every message type the five files declare, nested ones included, map
// entries left out.
std::vector<const google::protobuf::Descriptor*> actionRecordTypes();

// Sets every field of a record to a value other than its default, two
// levels deep: numbers from the field number, strings naming the field, the
// second enum value, one repeated element and one map entry, and a packed
// RedoUndoMsg in Any fields.
void fillSample(google::protobuf::Message* record, int depth = 2);

} // namespace orv::test
