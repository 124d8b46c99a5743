#pragma once

#include <QJsonObject>
#include <QString>

namespace orv::app {

// The shape of a successful answer of the cloud's folder and draft lists,
// checked before any of it is used: "data" an object, its "info" with whole
// versions, sizes that are sizes, and both lists of entries that each name a
// server id above 0 and a local id of one folder name, each once. False
// with *why set otherwise.
bool cloudListReplyFits(const QJsonObject& reply, QString* why);

} // namespace orv::app
