#pragma once

// Sample records with every field set to a non-default value, built by
// reflection so that every record type of the schema gets one.

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

namespace orv::test {

// Fills every field of `msg`; nested messages down to `depth` levels.
void fillSample(google::protobuf::Message& msg, int depth = 3);

// A filled sample of the named record type from the generated pool.
std::unique_ptr<google::protobuf::Message> makeSample(const std::string& fullName);

// Full names of every message of a schema file, nested ones and map entries
// included.
std::vector<std::string> messageNamesOf(const std::string& fileName);

bool sameRecord(const google::protobuf::Message& a, const google::protobuf::Message& b);

} // namespace orv::test
