#include "SampleRecords.h"

#include "LayerAction.pb.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

namespace orv::test {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

const std::vector<std::string>& actionSchemaFiles()
{
    static const std::vector<std::string> files = {"LayerAction.proto", "ActionFragment.proto",
                                                   "AudioAction.proto", "AnimAction.proto",
                                                   "ComposeAction.proto"};
    return files;
}

namespace {

void collect(const Descriptor* d, std::vector<const Descriptor*>* out)
{
    if (d->options().map_entry())
        return;
    out->push_back(d);
    for (int i = 0; i < d->nested_type_count(); ++i)
        collect(d->nested_type(i), out);
}

void fillAny(Message* any)
{
    RedoUndoMsg inner;
    inner.set_undo(true);
    static_cast<google::protobuf::Any*>(any)->PackFrom(inner);
}

void fillMessage(Message* m, int depth)
{
    if (m->GetDescriptor()->full_name() == "google.protobuf.Any")
        fillAny(m);
    else if (depth > 0)
        fillSample(m, depth - 1);
}

void fillSingular(Message* m, const FieldDescriptor* f, int depth)
{
    const Reflection* r = m->GetReflection();
    const int n = f->number();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(m, f, -n); break;
    case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(m, f, int64_t(n) << 33); break;
    case FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(m, f, uint32_t(n) + 7); break;
    case FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(m, f, uint64_t(n) + 7); break;
    case FieldDescriptor::CPPTYPE_FLOAT: r->SetFloat(m, f, float(n) + 0.25f); break;
    case FieldDescriptor::CPPTYPE_DOUBLE: r->SetDouble(m, f, n + 0.125); break;
    case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(m, f, true); break;
    case FieldDescriptor::CPPTYPE_STRING: r->SetString(m, f, f->full_name() + " \xe5\x9b\xbe"); break;
    case FieldDescriptor::CPPTYPE_ENUM:
        r->SetEnumValue(m, f, f->enum_type()->value(f->enum_type()->value_count() - 1)->number());
        break;
    case FieldDescriptor::CPPTYPE_MESSAGE: fillMessage(r->MutableMessage(m, f), depth); break;
    }
}

void fillRepeated(Message* m, const FieldDescriptor* f, int depth)
{
    const Reflection* r = m->GetReflection();
    const int n = f->number();
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: r->AddInt32(m, f, -n); break;
    case FieldDescriptor::CPPTYPE_FLOAT: r->AddFloat(m, f, float(n) + 0.5f); break;
    case FieldDescriptor::CPPTYPE_STRING: r->AddString(m, f, f->full_name()); break;
    case FieldDescriptor::CPPTYPE_MESSAGE:
        if (depth > 0 || f->message_type()->full_name() == "google.protobuf.Any")
            fillMessage(r->AddMessage(m, f), depth);
        break;
    default: ADD_FAILURE() << "no sample for repeated field " << f->full_name(); break;
    }
}

} // namespace

std::vector<const Descriptor*> actionRecordTypes()
{
    std::vector<const Descriptor*> out;
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const std::string& name : actionSchemaFiles()) {
        const auto* file = pool->FindFileByName(name);
        if (!file)
            continue;
        for (int i = 0; i < file->message_type_count(); ++i)
            collect(file->message_type(i), &out);
    }
    return out;
}

void fillSample(Message* record, int depth)
{
    const Descriptor* d = record->GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->is_repeated())
            fillRepeated(record, f, depth);
        else
            fillSingular(record, f, depth);
    }
}

} // namespace orv::test
