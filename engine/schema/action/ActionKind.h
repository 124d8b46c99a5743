#pragma once

#include <google/protobuf/any.pb.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class Message;
} // namespace google::protobuf

// How an edit record travels: packed in an Any, wrapped in the PaintMsg
// envelope or stored bare, and told apart by the full name that ends its
// type URL.
namespace orv::action {

// The full name a type URL carries: the part after its last "/", or the
// whole URL when it has none.
std::string_view fullNameOfTypeUrl(std::string_view typeUrl);

// The runtime's kind test: the URL ends with "/" followed by the full name.
// A URL that is the bare name, without "/", names no kind.
bool typeUrlNames(std::string_view typeUrl, std::string_view fullName);

// The message type of a packed record, looked up in the generated pool by
// the full name of its type URL; null when no compiled record has that name.
const google::protobuf::Descriptor* descriptorOfPacked(const google::protobuf::Any& packed);

// Kinds that are filed without the envelope.
bool isBareKind(std::string_view fullName);

// The envelope's values: who made the edit, on which canvas, in which frame.
struct EnvelopeValues {
    int32_t userId = 0;
    int32_t key = 0;
    int32_t frameId = 0;
};

// Packs a record into a new Any; with wrap, inside a PaintMsg carrying the
// envelope values.
std::unique_ptr<google::protobuf::Any> packActionToAny(const google::protobuf::Message& record,
                                                       bool wrap, const EnvelopeValues& envelope);

// Packs a record as it is filed: bare for the bare kinds, wrapped otherwise.
std::unique_ptr<google::protobuf::Any> packForFiling(const google::protobuf::Message& record,
                                                     const EnvelopeValues& envelope);

// A packed edit with its envelope taken off.
struct UnwrappedEdit {
    google::protobuf::Any edit;  // empty when a PaintMsg carries no msg
    EnvelopeValues envelope;
    bool wrapped = false;
};

// Takes the envelope off a packed edit. A bare record keeps the reader's
// canvas key and user and gets frame 0. Fails, leaving out untouched, when
// the Any claims to be a PaintMsg but its bytes do not parse.
bool unwrapEdit(const google::protobuf::Any& packed, const EnvelopeValues& reader, UnwrappedEdit* out);

} // namespace orv::action
