// The timeline slots about frames, sound frames, thumbnails and the play
// interval.
#include "OrvPaintView.h"

void OrvPaintView::animAddFrame()
{
    OrvPaint::animAddFrame();
}

void OrvPaintView::animDeleteFrame(QList<OrvAnimFrame>& frames)
{
    OrvPaint::animDeleteFrame(frames);
}

void OrvPaintView::animMoveFrame(QString fromTrack, int from, QString toTrack, int to)
{
    OrvPaint::animMoveFrame(fromTrack, from, toTrack, to);
}

void OrvPaintView::animCopyAndPasteFrame(QList<OrvAnimFrame>& frames, QString trackId, int index)
{
    OrvPaint::animCopyAndPasteFrame(frames, trackId, index);
}

void OrvPaintView::animCutFrame(QList<OrvAnimFrame>& frames)
{
    OrvPaint::animCutFrame(frames);
}

void OrvPaintView::animCopyFrame(QList<OrvAnimFrame>& frames)
{
    OrvPaint::animCopyFrame(frames);
}

void OrvPaintView::animAddFramePos(QString trackId, int index, int count)
{
    OrvPaint::animAddFramePos(trackId, index, count);
}

void OrvPaintView::animDeleteFramePos(QString trackId, int index)
{
    OrvPaint::animDeleteFramePos(trackId, index);
}

void OrvPaintView::animChangeFrame(QString trackId, int a, int b, int c, bool d)
{
    OrvPaint::animChangeFrame(trackId, a, b, c, d);
}

float OrvPaintView::animGetSoundFrameVolume(QString trackId, int index)
{
    return OrvPaint::animGetSoundFrameVolume(trackId, index);
}

void OrvPaintView::animSetSoundFrameVolume(QString trackId, int index, float volume)
{
    OrvPaint::animSetSoundFrameVolume(trackId, index, volume);
}

QString OrvPaintView::animGetSoundFrameName(QString trackId, int index)
{
    return OrvPaint::animGetSoundFrameName(trackId, index);
}

void OrvPaintView::animSetSoundFrameName(QString trackId, int index, QString name)
{
    OrvPaint::animSetSoundFrameName(trackId, index, name);
}

void OrvPaintView::animGetFrameThumb(QString trackId, int index, int w, int h)
{
    OrvPaint::animGetFrameThumb(trackId, index, w, h);
}

IOrvAudioTrackSlice* OrvPaintView::animGetSoundFrameAudioSlice(QString trackId, int index)
{
    return OrvPaint::animGetSoundFrameAudioSlice(trackId, index);
}

bool OrvPaintView::animEnablePlayInterval()
{
    return OrvPaint::animEnablePlayInterval();
}

void OrvPaintView::animSetEnablePlayInterval(bool enable)
{
    OrvPaint::animSetEnablePlayInterval(enable);
}

int OrvPaintView::animPlayIntervalStartFrameIndex()
{
    return OrvPaint::animPlayIntervalStartFrameIndex();
}

void OrvPaintView::animSetPlayIntervalStartFrameIndex(int index)
{
    OrvPaint::animSetPlayIntervalStartFrameIndex(index);
}

int OrvPaintView::animPlayIntervalEndFrameIndex()
{
    return OrvPaint::animPlayIntervalEndFrameIndex();
}

void OrvPaintView::animSetPlayIntervalEndFrameIndex(int index)
{
    OrvPaint::animSetPlayIntervalEndFrameIndex(index);
}
