#include "RecordSchemas.h"

#include "ActionFragment.pb.h"
#include "AnimAction.pb.h"
#include "AnimData.pb.h"
#include "AudioAction.pb.h"
#include "AudioTrackSlice.pb.h"
#include "BrushModel.pb.h"
#include "ComposeAction.pb.h"
#include "DraftLog.pb.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"
#include "LayerAction.pb.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/generated_message_reflection.h>

namespace orv::schema {
namespace {

using google::protobuf::internal::DescriptorTable;

struct SchemaFile {
    std::string_view name;
    const DescriptorTable* table;
};

// Referring to each table also keeps the file's record classes linked into
// every binary that registers the schemas.
const std::array<SchemaFile, 11> kSchemaFiles = {{
    {"BrushModel.proto", &descriptor_table_BrushModel_2eproto},
    {"AudioTrackSlice.proto", &descriptor_table_AudioTrackSlice_2eproto},
    {"AnimData.proto", &descriptor_table_AnimData_2eproto},
    {"DrawModel.proto", &descriptor_table_DrawModel_2eproto},
    {"LayerAction.proto", &descriptor_table_LayerAction_2eproto},
    {"ActionFragment.proto", &descriptor_table_ActionFragment_2eproto},
    {"AudioAction.proto", &descriptor_table_AudioAction_2eproto},
    {"ExportDraftInfoModel.proto", &descriptor_table_ExportDraftInfoModel_2eproto},
    {"AnimAction.proto", &descriptor_table_AnimAction_2eproto},
    {"ComposeAction.proto", &descriptor_table_ComposeAction_2eproto},
    {"DraftLog.proto", &descriptor_table_DraftLog_2eproto},
}};

constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com/";

// The engine library registers its schemas when it is loaded, before any
// engine thread exists. Running ahead of the generated files' own start-up
// registration (priority 102) makes this the order in which files enter the
// pool; the tables and default instances it touches are constant-initialised.
struct LoadTimeRegistration {
    LoadTimeRegistration() { registerRecordSchemas(); }
};
__attribute__((init_priority(101))) const LoadTimeRegistration kRegisteredAtLoad;

} // namespace

const std::array<std::string_view, 11>& recordSchemaFiles()
{
    static const std::array<std::string_view, 11> names = [] {
        std::array<std::string_view, 11> out{};
        for (std::size_t i = 0; i < kSchemaFiles.size(); ++i)
            out[i] = kSchemaFiles[i].name;
        return out;
    }();
    return names;
}

void registerRecordSchemas()
{
    // The runtime's own start-up registration: a no-op for a file already
    // registered, imports first otherwise.
    for (const SchemaFile& file : kSchemaFiles)
        google::protobuf::internal::AddDescriptorsRunner runner(file.table);
}

bool typeUrlNames(std::string_view typeUrl, std::string_view fullName)
{
    if (typeUrl.size() <= fullName.size())
        return false;
    const std::size_t start = typeUrl.size() - fullName.size();
    return typeUrl[start - 1] == '/' && typeUrl.substr(start) == fullName;
}

bool anyHolds(const google::protobuf::Any& any, std::string_view fullName)
{
    return typeUrlNames(any.type_url(), fullName);
}

QString anyTypeName(const google::protobuf::Any& any)
{
    return QString::fromStdString(any.type_url()).replace(QString::fromUtf8(kTypeUrlPrefix.data(),
                                                                            int(kTypeUrlPrefix.size())),
                                                          QString());
}

} // namespace orv::schema
