#include "RecordSamples.h"

#include "DrawModel.pb.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

namespace orv::test {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

void collect(const Descriptor* d, std::vector<std::string>& out)
{
    out.push_back(d->full_name());
    for (int i = 0; i < d->nested_type_count(); ++i)
        collect(d->nested_type(i), out);
}

// A value per field that differs from the default and depends on the field.
void setScalar(Message& msg, const FieldDescriptor* f, int salt, bool repeated)
{
    const Reflection* r = msg.GetReflection();
    const int n = f->number() + salt;
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        repeated ? r->AddInt32(&msg, f, -n) : r->SetInt32(&msg, f, -n);
        break;
    case FieldDescriptor::CPPTYPE_INT64:
        repeated ? r->AddInt64(&msg, f, int64_t(n) << 33) : r->SetInt64(&msg, f, int64_t(n) << 33);
        break;
    case FieldDescriptor::CPPTYPE_UINT32:
        repeated ? r->AddUInt32(&msg, f, uint32_t(n)) : r->SetUInt32(&msg, f, uint32_t(n));
        break;
    case FieldDescriptor::CPPTYPE_FLOAT:
        repeated ? r->AddFloat(&msg, f, n + 0.25f) : r->SetFloat(&msg, f, n + 0.25f);
        break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
        repeated ? r->AddDouble(&msg, f, n + 0.125) : r->SetDouble(&msg, f, n + 0.125);
        break;
    case FieldDescriptor::CPPTYPE_BOOL:
        repeated ? r->AddBool(&msg, f, true) : r->SetBool(&msg, f, true);
        break;
    case FieldDescriptor::CPPTYPE_ENUM: {
        const int value = f->enum_type()->value(f->enum_type()->value_count() - 1)->number();
        repeated ? r->AddEnumValue(&msg, f, value) : r->SetEnumValue(&msg, f, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        const std::string s = "图层 " + std::to_string(n);
        repeated ? r->AddString(&msg, f, s) : r->SetString(&msg, f, s);
        break;
    }
    default:
        break;
    }
}

void fillAny(google::protobuf::Any& any)
{
    DrawPoint point;
    point.set_x(3.5f);
    point.set_secondarypressure(0.0f);
    any.PackFrom(point);
}

void fillMessage(Message& msg, int depth, int salt)
{
    if (auto* any = dynamic_cast<google::protobuf::Any*>(&msg)) {
        fillAny(*any);
        return;
    }
    const Descriptor* d = msg.GetDescriptor();
    const Reflection* r = msg.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const bool isMessage = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        if (isMessage && depth <= 0)
            continue;
        const int count = f->is_repeated() ? 2 : 1;
        for (int k = 0; k < count; ++k) {
            if (!isMessage)
                setScalar(msg, f, salt + k, f->is_repeated());
            else
                fillMessage(f->is_repeated() ? *r->AddMessage(&msg, f) : *r->MutableMessage(&msg, f),
                            depth - 1, salt + k + 1);
        }
    }
}

} // namespace

void fillSample(Message& msg, int depth)
{
    fillMessage(msg, depth, 0);
}

std::unique_ptr<Message> makeSample(const std::string& fullName)
{
    const Descriptor* d =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
    if (!d)
        return nullptr;
    std::unique_ptr<Message> msg(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
    fillSample(*msg);
    return msg;
}

std::vector<std::string> messageNamesOf(const std::string& fileName)
{
    std::vector<std::string> out;
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(fileName);
    if (!file)
        return out;
    for (int i = 0; i < file->message_type_count(); ++i)
        collect(file->message_type(i), out);
    return out;
}

bool sameRecord(const Message& a, const Message& b)
{
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

} // namespace orv::test
