#pragma once

#include "OrvEngineGlobal.h"

#include <QList>
#include <QString>

#include <cstdint>

class OrvDraft;

// A draft folder, the root folder or the recycle bin as the main program
// sees it. Slot order is fixed; the engine owns every folder.
class ORV_ENGINE_EXPORT OrvFolder {
public:
    virtual QString id() = 0;                     // 0
    virtual QString name() = 0;                   // 1
    virtual void rename(QString name) = 0;        // 2
    virtual QString parentId() = 0;               // 3
    virtual int userId() = 0;                     // 4
    virtual int64_t createTime() = 0;             // 5
    virtual int64_t modifyTime() = 0;             // 6
    virtual int64_t recycleTime() = 0;            // 7
    virtual QList<OrvFolder*> subFolders() = 0;   // 8
    virtual QList<OrvDraft*> subDrafts() = 0;     // 9

protected:
    ~OrvFolder() = default;
};
