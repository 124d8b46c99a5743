#pragma once

#include <QString>

class FrameContentList;
class Track;
class IOrvAudioTrackSlice;
class OrvAudioTrackSlice;

// What the tracks and frame content lists ask of the timeline that holds them.
class TimelineLink {
public:
    virtual ~TimelineLink() = default;
    virtual void unregisterTrack(Track* track) = 0;                       // forget the id entry of a live track
    virtual void unregisterFrameContentList(FrameContentList* list) = 0;  // same for a list
    virtual int timelineFrameRate() const = 0;                            // frames per second, > 0
    // The view's audio slice functions, installed with the controller; unset they answer null / false.
    virtual OrvAudioTrackSlice* lookupAudioSlice(const QString& uid) = 0;
    virtual IOrvAudioTrackSlice* cloneAudioSlice(IOrvAudioTrackSlice* source) = 0;
    virtual bool removeAudioSlice(IOrvAudioTrackSlice* slice, bool record) = 0;
};
