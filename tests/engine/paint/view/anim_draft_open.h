#pragma once

// A new animation draft lent to a test's view and opened the way a host's
// opening does it, without the host's report.
#include "DraftEntity.h"
#include "OrvDraft.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "common/TaskQueueThread.h"

#include <QTest>

#include <atomic>
#include <memory>

namespace orv::test {

// White, of w x h at fps for the given seconds; true once the view has
// loaded it (the view's error text says why not).
inline bool lendNewAnimDraft(OrvGLView* glView, std::unique_ptr<DraftEntity>& draft, int w, int h, int fps,
                             float seconds, int waitMs)
{
    NewDraftParams params;
    params.width = w;
    params.height = h;
    params.isAnimDraft = true;
    params.animFrameRate = fps;
    params.animTimeSec = seconds;
    draft.reset(DraftEntity::createNew(params));
    draft->autoDrawData.set_bgcolor(int32_t(0xFFFFFFFFu));
    PaintContext* c = glView->context;
    c->draft = draft.get();
    draft->paintContext = c;
    auto done = std::make_shared<std::atomic<bool>>(false);
    c->ioThread->post([glView, done] {
        glView->initDraft_called_by_iothread();
        *done = true;
    });
    if (!QTest::qWaitFor([&] { return done->load(); }, waitMs) || !glView->draftLoaded)
        return false;
    // What the opening's report to the host sets.
    glView->draftReady = true;
    return true;
}

} // namespace orv::test
