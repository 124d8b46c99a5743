#pragma once

#include "DrawModel.pb.h"

#include <QString>

class CanNotRedoInfos;
class OrvCanvas;
class PaintContext;

// A group's record (`info`, with isGroup set) and its optional mask canvas.
// The generated record class is final, so the record is a member.
// Render thread only.
class LayerGroup {
public:
    // Copies a stored record; a mask canvas is made when maskCreated is set.
    LayerGroup(PaintContext* context, const LayerInfo& record);
    // A new group: fresh id, visible, opacity 1.0, GROUP_NORMAL, expanded.
    LayerGroup(PaintContext* context, bool withMask);
    ~LayerGroup();
    LayerGroup(const LayerGroup&) = delete;
    LayerGroup& operator=(const LayerGroup&) = delete;

    static LayerGroup* createFromInfo(PaintContext* context, const LayerInfo& record);

    QString getDisplayName() const;
    // Stored as UTF-8 in the record.
    void setName(const QString& name);
    void applyPropertyRecord(const CanNotRedoInfos& record);
    bool toggleFlip(bool horizontal);

    // False, with no canvas left behind, when a mask exists or allocation fails.
    bool createMask(PaintContext* context, int width, int height);
    // Refilled to reveal everything only when the size changed.
    bool resizeMask(int width, int height);
    bool deleteMask();
    void destroyMask();
    void setMaskState(bool stopped);
    void setMaskEditing(bool editing);
    bool isMaskEditing() const;
    bool isMaskEnabled() const;
    bool hasMask() const;
    bool isMaskStopped() const;
    void setMaskStopped(bool stopped);
    void setMaskModified(bool value);

    LayerInfo info;
    OrvCanvas* maskCanvas = nullptr;
    bool maskEditing = false;
};
