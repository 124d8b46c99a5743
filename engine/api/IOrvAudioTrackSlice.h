#pragma once

#include <QList>
#include <QString>

class IOrvAudioWave;

// One clip of sound on an audio track of the timeline as the main program
// reads and edits it. Both sides are built from this header, so the slot
// order below is fixed; the destructor comes last. Times are seconds. The
// engine owns every slice; the main program never deletes one.
class IOrvAudioTrackSlice {
public:
    virtual QString getUid() = 0;                          // 1
    virtual QString getAudioName() = 0;                    // 2
    virtual void setAudioName(const QString& name) = 0;    // 3
    virtual QString getAudioFileName() = 0;                // 4
    virtual double getVolume() = 0;                        // 5
    virtual void setVolume(double volume) = 0;             // 6
    virtual double getStartTime() = 0;                     // 7 on the timeline
    virtual void setStartTime(double seconds) = 0;         // 8
    virtual double getAudioStartTime() = 0;                // 9 into the audio file
    virtual void setAudioStartTime(double seconds) = 0;    // 10
    virtual double getDuration() = 0;                      // 11
    virtual void setDuration(double seconds) = 0;          // 12
    virtual int getTrackIndex() = 0;                       // 13
    virtual void setTrackIndex(int index) = 0;             // 14
    virtual bool isDel() = 0;                              // 15
    virtual void setDel(bool deleted) = 0;                 // 16
    virtual int getIndex() = 0;                            // 17
    virtual void setIndex(int index) = 0;                  // 18
    virtual bool isAdded() = 0;                            // 19
    virtual void setAdded(bool added) = 0;                 // 20
    // The slice's own list, shared with its copies; the waves are the engine's.
    virtual QList<IOrvAudioWave*>& getWaves() = 0;         // 21
    virtual float getMaxWaveValue() = 0;                   // 22
    virtual double getAudioTotalDuration() = 0;            // 23
    virtual void setAudioTotalDuration(double seconds) = 0; // 24
    virtual ~IOrvAudioTrackSlice() = default;              // 25
};
