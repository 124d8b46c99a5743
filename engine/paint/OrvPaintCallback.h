#pragma once

#include "PaintContextLinks.h"

#include <QString>

// The host's callback object for one canvas view: the main program's canvas
// item implements it and hands it to the view, which only borrows it. The
// engine calls it from its own threads; the host runs posted functions
// (PaintHostLink::postEvent) on its user-interface thread.
class OrvPaintCallback : public PaintHostLink {
public:
    // False with a message ends the start-up of the view; true reports a
    // successful start-up, with a warning text for slow drivers.
    virtual void showRenderError(bool ok, const QString& text) = 0;
    virtual void showInfo(const QString& text) = 0;
    virtual void showAlert(const QString& text) = 0;
    // An empty text hides the waiting indicator.
    virtual void showWaiting(const QString& text) = 0;

    // Settings read once by the view's constructor.
    virtual bool canUndoRedoWhenReopen() = 0;
    virtual bool canDiscardWhenExit() = 0;
};
