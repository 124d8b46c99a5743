#include "OrvWinSnapshot.h"

#include "OrvGLView.h"

#include <QOpenGLContext>

#include <cmath>

std::atomic<OrvWinSnapshot*> OrvWinSnapshot::s_current{nullptr};

namespace {
// Half away from zero.
int rounded(double v) { return int(std::round(v)); }
} // namespace

WinSnapshotLinks& OrvWinSnapshot::links()
{
    static WinSnapshotLinks instance;
    return instance;
}

OrvWinSnapshot::OrvWinSnapshot() { s_current.store(this); }

OrvWinSnapshot::~OrvWinSnapshot()
{
    OrvWinSnapshot* expected = this;
    if (s_current.compare_exchange_strong(expected, nullptr)) {
        if (OrvGLView* view = readyPaintView(); view && links().clearSnapshotShown)
            links().clearSnapshotShown(view);
    }
}

void OrvWinSnapshot::setViewport(float, const QRectF&, const QRectF& itemRectPx)
{
    m_snapshot[0] = rounded(itemRectPx.x());
    m_snapshot[1] = rounded(itemRectPx.y());
    m_snapshot[2] = rounded(itemRectPx.width());
    m_snapshot[3] = rounded(itemRectPx.height());
}

void OrvWinSnapshot::resize(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    m_width = width;
    m_height = height;
}

void OrvWinSnapshot::initializeGL()
{
    if (OrvGLView* view = readyPaintView())
        m_context = view->context;
    if (QOpenGLContext* gl = QOpenGLContext::currentContext(); gl && gl->isValid())
        initializeOpenGLFunctions();
}

void OrvWinSnapshot::render(const RenderState*)
{
    if (s_current.load() != this)
        return;
    OrvGLView* view = readyPaintView();
    if (!view)
        return;
    m_context = view->context;
    if (m_context && links().renderPickSnapshot)
        links().renderPickSnapshot(view, m_snapshot[2], m_snapshot[3]);
}
