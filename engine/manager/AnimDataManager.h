#pragma once

#include <QMap>
#include <QString>

class AnimData;

// Reads a draft's animation file, anim.dat. Holds no state; any thread.
class AnimDataManager {
public:
    // False without a word when the file is missing; false with a warning
    // when it cannot be opened or does not parse (the record then holds what
    // was parsed so far).
    bool restoreAnimData(const QString& path, AnimData* record);
    // False only when the file cannot be opened; a record that does not
    // parse whole keeps what was parsed.
    bool readAnimDataLenient(const QString& path, AnimData* record);
    // The file's layer-to-root map (layer id to root id); empty on any failure.
    QMap<QString, QString> getAnimDataLayerAndRootMap(const QString& path);
};
