// The timeline slots about the draft, tracks and the active frame.
#include "OrvPaintView.h"

bool OrvPaintView::isAnimDraft()
{
    return OrvPaint::isAnimDraft();
}

int OrvPaintView::animGetFrameRate()
{
    return OrvPaint::animGetFrameRate();
}

float OrvPaintView::animGetTotalSec()
{
    return OrvPaint::animGetTotalSec();
}

void OrvPaintView::animSetAnim(int frameRate, float totalSec)
{
    OrvPaint::animSetAnim(frameRate, totalSec);
}

void OrvPaintView::animUpdateSetting()
{
    OrvPaint::animUpdateSetting();
}

void OrvPaintView::animGetTrackList(std::function<void(const QList<QString>&, bool)> callback)
{
    OrvPaint::animGetTrackList(callback);
}

QString OrvPaintView::animGetTrackName(QString trackId)
{
    return OrvPaint::animGetTrackName(trackId);
}

void OrvPaintView::animSetTrackName(QString trackId, QString name)
{
    OrvPaint::animSetTrackName(trackId, name);
}

bool OrvPaintView::animGetTrackEnable(QString trackId)
{
    return OrvPaint::animGetTrackEnable(trackId);
}

void OrvPaintView::animSetTrackEnable(QString trackId, bool enable)
{
    OrvPaint::animSetTrackEnable(trackId, enable);
}

int OrvPaintView::animGetTrackTagColor(QString trackId)
{
    return OrvPaint::animGetTrackTagColor(trackId);
}

void OrvPaintView::animSetTrackTagColor(QString trackId, int color)
{
    OrvPaint::animSetTrackTagColor(trackId, color);
}

float OrvPaintView::animGetTrackCAlpha(QString trackId)
{
    return OrvPaint::animGetTrackCAlpha(trackId);
}

void OrvPaintView::animSetTrackCAlpha(QString trackId, float alpha, bool submit)
{
    OrvPaint::animSetTrackCAlpha(trackId, alpha, submit);
}

void OrvPaintView::animAddTrack()
{
    OrvPaint::animAddTrack();
}

void OrvPaintView::animDeleteTrack(QString trackId)
{
    OrvPaint::animDeleteTrack(trackId);
}

void OrvPaintView::animCutTrack(QString trackId)
{
    OrvPaint::animCutTrack(trackId);
}

void OrvPaintView::animCopyTrack(QString trackId)
{
    OrvPaint::animCopyTrack(trackId);
}

void OrvPaintView::animCopyAndPasteTrack(QString trackId)
{
    OrvPaint::animCopyAndPasteTrack(trackId);
}

bool OrvPaintView::animCanPaste()
{
    return OrvPaint::animCanPaste();
}

void OrvPaintView::animPasteTrackOrFrame(QString trackId, int index)
{
    OrvPaint::animPasteTrackOrFrame(trackId, index);
}

void OrvPaintView::animMoveTrack(QString trackId, int a, int b, bool c)
{
    OrvPaint::animMoveTrack(trackId, a, b, c);
}

void OrvPaintView::animGetActiveFrame(std::function<void(const OrvAnimFrame&)> callback)
{
    OrvPaint::animGetActiveFrame(callback);
}

void OrvPaintView::animSetActiveFrame(QString trackId, int index)
{
    OrvPaint::animSetActiveFrame(trackId, index);
}

void OrvPaintView::animDeleteTrackPos(QString trackId, int index)
{
    OrvPaint::animDeleteTrackPos(trackId, index);
}

QList<OrvAnimFrame> OrvPaintView::animGetTrackFrames(QString trackId)
{
    return OrvPaint::animGetTrackFrames(trackId);
}

void OrvPaintView::animSetDragPlaying(bool dragging)
{
    OrvPaint::animSetDragPlaying(dragging);
}

void OrvPaintView::setViewTheme(unsigned int a, unsigned int b, bool c, int d)
{
    OrvPaint::setViewTheme(a, b, c, d);
}
