#pragma once

// The eleven record schema files: their registration order and the type test
// of a packed record.

#include <QString>
#include <QStringView>

#include <array>
#include <string_view>

namespace google::protobuf {
class Any;
}

namespace orv::schema {

// Schema files in the order in which the engine registers them at load.
const std::array<std::string_view, 11>& recordSchemaFiles();

// Registers every schema file with the generated descriptor pool, in the
// order above (each file registers its imports first). Registering again
// leaves the pool unchanged.
void registerRecordSchemas();

// True when `typeUrl` names the record `fullName`: it ends with the name and
// has a '/' right before it; the host part is not compared.
bool typeUrlNames(std::string_view typeUrl, std::string_view fullName);
bool anyHolds(const google::protobuf::Any& any, std::string_view fullName);

// The type URL with the standard prefix removed, for log lines.
QString anyTypeName(const google::protobuf::Any& any);

} // namespace orv::schema
