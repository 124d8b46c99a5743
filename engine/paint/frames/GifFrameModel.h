#pragma once

#include "OrvGLView.h"

class GifMakeData;

// The view's side of the frame list over the draft's GifMakeData: records
// travel as copies taken under the model's mutex. The model is borrowed;
// the view uninstalls this before it deletes the model.
class GifFrameModel : public OrvGLView::LegacyFrameModel {
public:
    explicit GifFrameModel(GifMakeData* model);

    GifMakeData* model() const { return m_model; }

    Added addNewFrame(int srcFrameId, const GifFrameData& entry) override;
    QList<Added> addNewFramesAfter(int srcFrameId, const QList<GifFrameData>& entries) override;
    Deleted deleteFrame(int frameId) override;
    DeletedMany deleteFrames(const QList<int>& frameIds) override;
    void moveFrame(int fromIndex, int toIndex) override;
    ThumbMarks markFrameThumbsChanged(const QList<int>& frameIds) override;
    uint64_t bumpAllThumbs() override;
    uint64_t revision() override;
    int frameCount() override;
    bool frameAt(int index, GifFrameData& out) override;
    bool frameById(int frameId, GifFrameData& out) override;
    bool setFrameVisibleLayers(int frameId, const GifFrameData& entry) override;
    bool setSelectedFrameBackground(bool visible) override;
    int selFrameId() override;
    void setSelFrameId(int frameId) override;
    int coverPos() override;
    int frameRate() override;
    void setPlaying(bool playing) override;
    bool isPlaying() override;
    void setFrameRate(int rate) override;
    void setCoverPos(int index) override;
    QList<IOrvFrame*> frameObjects() override;
    bool containsFrame(IOrvFrame* frame) override;
    uint64_t thumbRevisionOf(int frameId) override;

private:
    GifMakeData* m_model;
};
