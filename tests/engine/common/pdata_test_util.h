#pragma once

// Recorded edits and pdata.dat bytes for the PDATA tests.

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"

#include <QByteArray>
#include <QtEndian>

#include <google/protobuf/any.pb.h>

#include <string>

namespace orv::test {

inline QByteArray be32(qint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian<qint32>(v, out.data());
    return out;
}

template <typename Message>
google::protobuf::Any packed(const Message& message)
{
    google::protobuf::Any any;
    any.PackFrom(message);
    return any;
}

inline google::protobuf::Any stroke(const std::string& penId)
{
    DrawLine line;
    line.set_penid(penId);
    return packed(line);
}

inline google::protobuf::Any wrapped(const google::protobuf::Any& inner)
{
    PaintMsg msg;
    *msg.mutable_msg() = inner;
    return packed(msg);
}

// An edit that is not a stroke, told apart by its layer id.
inline google::protobuf::Any layerEdit(const std::string& id)
{
    AddLayerAction add;
    add.set_layerid(id);
    return packed(add);
}

inline google::protobuf::Any canvasInit()
{
    return packed(InitCanvasAction());
}

inline BrushInfo brushNamed(const std::string& id)
{
    BrushInfo info;
    info.mutable_brush()->set_id(id);
    info.set_brushcount(1);
    return info;
}

// One record, header field by field, then the payload bytes.
inline QByteArray pdataRecordBytes(const PaintPDATA& data, qint32 actions, qint32 strokes)
{
    const std::string payload = packed(data).SerializeAsString();
    return QByteArray("PDATA") + be32(1) + be32(actions) + be32(strokes) + be32(qint32(payload.size()))
           + QByteArray(payload.data(), qsizetype(payload.size()));
}

} // namespace orv::test
