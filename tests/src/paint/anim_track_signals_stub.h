#pragma once

// Stands in for the animation issues' track manager: its report signals with
// the names and argument types the timeline models connect to.
#include <QImage>
#include <QObject>
#include <QString>

class AnimTrackSignalsStub : public QObject {
    Q_OBJECT

signals:
    void animUpdateTracks(bool onlyAttr);
    void animUpdateTrack(QString trackId, bool onlyAttr);
    void animUpdateFrame(QString trackId, int frame);
    void animUpdateFrameThumb(QString trackId, int frame, QImage thumb);
    void animActiveFrameChanged(QString trackId, int frame);
    void animStartPlay();
    void animPlay(float timeSec, int frame);
    void animStopPlay();
};
