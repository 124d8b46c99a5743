#pragma once

// Independent readers and writers of the record wire format: protoc and the
// python protobuf runtime, run on the schema files of the source tree.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace orv::test {

// Folder of the .proto files in the source tree.
QString schemaDir();

// Empty when protoc is not installed.
QString protocPath();
// A python that imports google.protobuf; empty when there is none.
QString pythonWithProtobuf();

// protoc --decode=<type> (or --decode_raw when type is empty) on `bytes`.
std::optional<std::string> protocDecode(const std::string& type, const std::string& file,
                                        const std::string& bytes);

// Generates python modules of every schema file into `outDir`.
bool generatePythonModules(const QString& outDir);

// Runs `script` with `moduleDir` on the import path; returns its stdout bytes.
std::optional<std::string> runPython(const QString& moduleDir, const QString& script);

} // namespace orv::test
