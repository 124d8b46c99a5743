#pragma once

#include <QList>
#include <QString>

// A layer, a group or a tree root as the main program sees it. The engine's
// nodes implement it; both sides are built from this header, so the slot
// order below is fixed. A node that is gone answers neutral values and
// ignores setters. No virtual destructor: the engine alone frees nodes.
class IOrvLayerOrGroup {
public:
    virtual bool isLayer() = 0;                 // 0
    virtual bool isGroup() = 0;                 // 1
    virtual QString getId() = 0;                // 2
    virtual QString getName() = 0;              // 3
    virtual QString getParentId() = 0;          // 4
    virtual IOrvLayerOrGroup* getParent() = 0;  // 5
    virtual bool isVisible() = 0;               // 6
    virtual bool isVisibleInTree() = 0;         // 7
    virtual bool isLock() = 0;                  // 8
    virtual bool isLockInTree() = 0;            // 9
    virtual bool isLockAlpha() = 0;             // 10
    virtual float getAlpha() = 0;               // 11
    virtual int getBlendType() = 0;             // 12
    virtual int getClipMask() = 0;              // 13
    virtual int getClipMaskGroupId() = 0;       // 14
    virtual bool getHasMask() = 0;              // 15
    virtual bool getIsMaskOpened() = 0;         // 16
    virtual bool getIsActive() = 0;             // 17
    virtual bool getIsMaskActive() = 0;         // 18
    virtual bool getIsExpanded() = 0;           // 19
    virtual void setIsExpanded(bool expanded) = 0; // 20
    virtual bool getIsSelected() = 0;           // 21
    virtual void setIsSelected(bool selected) = 0; // 22
    virtual QList<IOrvLayerOrGroup*> getSubLayerOrGroup() = 0; // 23
    virtual bool getIsDragging() = 0;           // 24
    virtual void setIsDragging(bool dragging) = 0; // 25
    virtual int getTagColor() = 0;              // 26

protected:
    IOrvLayerOrGroup() = default;
    IOrvLayerOrGroup(const IOrvLayerOrGroup&) = default;
    IOrvLayerOrGroup& operator=(const IOrvLayerOrGroup&) = default;
    ~IOrvLayerOrGroup() = default;
};
