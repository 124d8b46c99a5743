#pragma once

#include "DrawModel.pb.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QtGlobal>

#include <list>

class IOrvFrame;
class OrvGifFrame;
class PaintContext;

// The frame list of a draft's frame-by-frame animation: stored records (one
// visible-layer map per frame), the frame objects the main program sees,
// revisions that drive incremental change events and thumbnails, and the
// byte-budgeted cache of rendered frame canvases. Every operation takes the
// recursive mutex; structural changes and canvas work run on the render
// thread.
class GifMakeData {
public:
    struct AddNewFrameRet {
        int frameId = -1;
        int srcFrameId = 0;
        int position = -1;     // -1: nothing inserted
        quint64 revision = 0;  // after this frame's insertion; 0 when nothing was inserted
        GifFrameData* frameData = nullptr;
        OrvGifFrame* frame = nullptr;
    };
    struct NewGifFrameSpec {
        int frameId = -1; // -1: the next free id
        QMap<QString, VisLayerInfo> visLayers; // empty: inherit
        bool bgVisible = true;
    };
    struct DeleteFrameRet {
        int srcFrameId = 0;
        int position = -1;
        quint64 revision = 0;
        GifFrameData removedFrameData;
        GifFrameData* selectedFrameData = nullptr;
    };
    struct DeleteFramesRet {
        QList<int> positions;
        int srcFrameId = 0;
        quint64 revision = 0;
        GifFrameData* selectedFrameData = nullptr;
    };
    struct FrameThumbRevision {
        int frameId = 0;
        int thumbRevision = 0;
    };
    struct MarkFrameThumbsChangedRet {
        quint64 baseRevision = 0;
        quint64 revision = 0;
        QList<FrameThumbRevision> frames;
    };
    struct SharedCanvas {
        int frameId = 0;
        int canvasRevision = 0;
    };

    static constexpr qint64 kCanvasBudgetBytes = 100663296;
    static constexpr int kMaxSharedCanvases = 2048;

    explicit GifMakeData(PaintContext* context);
    // Deletes every frame object, live and retired; render thread, no lock.
    ~GifMakeData();
    GifMakeData(const GifMakeData&) = delete;
    GifMakeData& operator=(const GifMakeData&) = delete;

    AddNewFrameRet addNewFrame(int srcFrameId, int frameId, QMap<QString, VisLayerInfo>& visLayers, bool bgVisible);
    QList<AddNewFrameRet> addNewFramesAfter(int afterFrameId, const QList<NewGifFrameSpec>& specs);
    DeleteFrameRet deleteFrame(int frameId);
    DeleteFramesRet deleteFrames(const QList<int>& frameIds);
    void moveFrame(int from, int to);
    void clear();
    void setFrameData(const GifAllFrameData& data);
    bool setFrameVisLayers(int frameId, QMap<QString, VisLayerInfo>& visLayers);
    bool setSelectedFrameBgVisible(bool visible);
    MarkFrameThumbsChangedRet markFrameThumbsChanged(const QList<int>& frameIds);
    quint64 markAllFrameThumbsChanged();

    quint64 revision();
    int getFrameThumbRevision(int frameId);
    quint64 getFrameContentGeneration(int frameId);
    QList<OrvGifFrame*> getFrames();
    int frameCount();
    OrvGifFrame* getFrame(int frameId);
    GifFrameData* getFrameData(int frameId);
    GifFrameData* getFrameDataAt(int position);
    QList<GifFrameData*> getAllFrameData();
    GifFrameData* getSelectedFrameData();
    int indexOfFrame(int frameId);
    bool containsFrame(IOrvFrame* frame);

    // The frame canvas cache and the shared-canvas table.
    void touchFrameCanvas(int frameId);
    void trimFrameCanvasCache(int keepFrameId); // mutex held
    void evictFrameCanvas(OrvGifFrame* frame);  // mutex held
    void rememberSharedCanvas(quint64 contentGeneration, const QByteArray& key, int frameId, int canvasRevision);
    int findSharedCanvas(quint64 contentGeneration, const QByteArray& key, int frameId);

    // The stored frame set. selFrameId, coverPos, frameRate and isPlaying
    // are read and written by the view without the mutex.
    PaintContext* context = nullptr;
    GifAllFrameData allFrameData;
    QHash<int, int> thumbRevisions;
    QHash<int, quint64> contentGenerations;
    QList<OrvGifFrame*> frames;
    QList<OrvGifFrame*> retiredFrames;
    QHash<int, OrvGifFrame*> framesById;
    QHash<int, int> indexById;
    int nextFrameId = 1;
    quint64 revisionValue = 0;
    qint64 cacheBytes = 0;
    std::list<int> canvasLru; // least recently used first
    QHash<int, std::list<int>::iterator> lruNodes;
    quint64 shareRevision = 0;
    QHash<QByteArray, SharedCanvas> sharedCanvases;
    bool isPlaying = false;
    QRecursiveMutex mutex;

private:
    void reindexFrames(int from, int to); // mutex held
    void rebuildFrames();                 // mutex held
    // The selection after the frames from position on left the list: the
    // frame before them, else the new first frame, else none. Mutex held.
    void selectAfterRemoval(int position, int& srcFrameId, GifFrameData*& selected);
};
