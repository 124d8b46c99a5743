#pragma once

// Ids and texts as the records store them; shared by the recorder files.

#include "ActionRecorders.h"
#include "LayerOrGroupItem.h"

#include <QString>

#include <string>

namespace orv::recorders {

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

inline std::string idOf(LayerOrGroupItem* item)
{
    return item ? utf8(item->getId()) : std::string();
}

template <class Repeated>
void addIds(Repeated* out, const ActionRecorders::Items& items)
{
    for (LayerOrGroupItem* item : items)
        *out->Add() = idOf(item);
}

} // namespace orv::recorders
