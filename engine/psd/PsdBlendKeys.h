#pragma once

#include <QByteArray>

class LayerInfo;

// The PSD blend keys and the layer blend modes they stand for, both ways,
// from one table.
namespace psd {

// The mode a four-character key reads as; false for a key not in the table.
// Keys compare case-sensitively, trailing blank included.
bool blendModeForKey(const QByteArray& key, int* mode);

// The key a mode is written as. folderRecord: the record closes a group
// (open or closed folder), where NORMAL means pass-through.
QByteArray blendKeyForMode(int mode, bool folderRecord);

} // namespace psd

// Sets the record's blend mode from the key; an unknown key leaves it.
void blendModeFromKey(const QByteArray& key, LayerInfo& info);
