#pragma once

#include "OrvRender.h"

class PaintContext;

// Placeholder thumbnail node of a frame-list frame: draws nothing yet.
class OrvFrameThumb : public OrvRender {
public:
    OrvFrameThumb(PaintContext* context, int frameId) : m_context(context), m_frameId(frameId) {}
    void render(const RenderState* state) override { Q_UNUSED(state); }
    PaintContext* paintContext() const { return m_context; }
    int frameId() const { return m_frameId; }

private:
    PaintContext* m_context = nullptr;
    int m_frameId = 0;
};
