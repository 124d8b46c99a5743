#pragma once

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QString>

#include <atomic>
#include <cstdint>

class AnimFrameContentListData;
class FrameRender;
class LayerOrGroupItem;
class OrvAudioTrackSlice;
class PaintContext;
class Track;

// A source of per-frame drawable properties; nothing adds one yet.
class DrawableEffectSource;

// The side of a layers list the drawable reads its group through.
class LayerOrGroupProvider {
public:
    virtual ~LayerOrGroupProvider() = default;
    virtual LayerOrGroupItem* getLayerOrGroup() = 0;
    virtual bool ensureLayerGroup() = 0;
};

// What the frame renderer composes for one list. Alive (in the context's
// live-drawable set) from the end of its constructor to its destructor.
class FrameDrawable {
public:
    explicit FrameDrawable(PaintContext* context);
    virtual ~FrameDrawable();
    FrameDrawable(const FrameDrawable&) = delete;
    FrameDrawable& operator=(const FrameDrawable&) = delete;

    virtual QImage getImage(int width, int height, FrameRender* render) = 0;
    virtual void drawInto(FrameRender* render, QList<FrameDrawable*>& sources) = 0;
    virtual bool hasContent() = 0;

    PaintContext* const context;
};

// The drawable of a layers list (through its provider) or of a fixed picture.
class OrvDrawable : public FrameDrawable {
public:
    OrvDrawable(PaintContext* context, LayerOrGroupProvider* provider, QImage* picture);
    ~OrvDrawable() override;

    QImage getImage(int width, int height, FrameRender* render) override;
    void drawInto(FrameRender* render, QList<FrameDrawable*>& sources) override;
    bool hasContent() override;
    LayerOrGroupItem* getLayerOrGroup();

    LayerOrGroupProvider* provider = nullptr; // not owned
    QImage* picture = nullptr;                // not owned
    QMatrix4x4 transform;
    QList<float*> values; // owned; appended by the "pixel" property
};

// One run of consecutive frames on a track showing one piece of content.
// Created, changed and destroyed on the render thread; other threads test a
// held pointer with PaintContext::isFrameContentListAlive before each use.
class FrameContentList {
public:
    FrameContentList(PaintContext* context, const QString& id);
    virtual ~FrameContentList();
    FrameContentList(const FrameContentList&) = delete;
    FrameContentList& operator=(const FrameContentList&) = delete;

    virtual void prepareDrawable(int localIndex, bool hint, bool force);
    virtual void prepareAuxiliary(int localIndex, int frameIndex);
    virtual bool canExpand(bool atEnd, int count);
    virtual FrameContentList* copy(bool record) = 0;
    virtual void removeContent(bool record) = 0;
    virtual int reservedQuery();
    virtual void toData(AnimFrameContentListData* record);

    // localIndex -1: no particular frame. A disabled list answers null
    // unless forced.
    FrameDrawable* getDrawable(int localIndex, bool hint, bool force);
    void* getAuxiliary(int localIndex, int frameIndex);
    // Track only: grows (count > 0) or shrinks the list at one end.
    void expand(bool atEnd, int count);
    // Marks the content changed for the frame renderer.
    void touch();

    // A fresh change stamp: the current time in ms, but always above every
    // stamp issued or raised before in this process.
    static int64_t newRevision();

    PaintContext* const context;
    QString id;
    Track* track = nullptr; // set by the track that links the list; not owned
    int size = 1;
    int activeIndex = 0;
    QList<DrawableEffectSource*> effects;
    bool isEnable = true;
    FrameDrawable* drawable = nullptr; // owned
    void* auxiliary = nullptr;         // owned; no kind creates one
    std::atomic<int64_t> revision;
};

// A list bound to one audio slice; the slice's timings follow the list.
class SoundFrameContentList : public FrameContentList {
public:
    SoundFrameContentList(PaintContext* context, OrvAudioTrackSlice* slice);
    ~SoundFrameContentList() override;

    FrameContentList* copy(bool record) override;
    void removeContent(bool record) override;
    void toData(AnimFrameContentListData* record) override;

    void setAudioTrackSlice(OrvAudioTrackSlice* slice);

    OrvAudioTrackSlice* audioTrackSlice = nullptr; // not owned; the view keeps the slices
    QString audioSliceId;
    double audioStartTime = 0;
};

// Stands for an empty frame position while onion neighbours are collected.
class FakeFrameContentList : public FrameContentList {
public:
    FakeFrameContentList(PaintContext* context, const QString& id);
    FrameContentList* copy(bool record) override;
    void removeContent(bool record) override;
};

// Kinds that exist as type names only: nothing creates them.
class PicFrameContentList : public FrameContentList {
public:
    using FrameContentList::FrameContentList;
};
class TextFrameContentList : public FrameContentList {
public:
    using FrameContentList::FrameContentList;
};
class VideoFrameContentList : public FrameContentList {
public:
    using FrameContentList::FrameContentList;
};
