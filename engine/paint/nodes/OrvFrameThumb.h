#pragma once

#include "OrvRender.h"

#include <QByteArray>
#include <QOpenGLExtraFunctions>
#include <QRectF>
#include <QString>
#include <QtGlobal>

class GifFrameData;
class OrvGifFrame;
class PaintContext;
class QQuickItem;

// One thumbnail of the frame strip of a frame-list animation. The main
// program places one item per visible frame and takes its node from the
// frame object. The node draws the frame's thumbnail canvas, kept on the
// frame object, straight into the window, clipped to the visible part of the
// strip. The canvas is drawn again only when the frame's thumbnail revision
// changes, and copied from another frame when both show the same content.
// Render thread only: the host item calls every operation from its
// updatePaintNode and the scene graph calls render.
class OrvFrameThumb : public OrvRender {
public:
    OrvFrameThumb(PaintContext* context, int frameId);
    ~OrvFrameThumb() override;
    OrvFrameThumb(const OrvFrameThumb&) = delete;
    OrvFrameThumb& operator=(const OrvFrameThumb&) = delete;

    // --- Render node ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;

    // --- OrvRender ---
    void setQuickItem(QQuickItem* item) override { m_view = item; }
    // windowHeight in device pixels; listRect: the visible part of the frame
    // list, viewRect: this item, both in window device pixels.
    void setViewport(float windowHeight, const QRectF& listRect, const QRectF& viewRect) override;
    void initializeGL() override;
    // Keeps the size only when both sides are non-zero and it changed.
    void resize(int width, int height) override;

    // Brings the frame's thumbnail canvas up to date; render calls it.
    void redraw();

    // One of "not-run", "draft-invalid", "invalid-state",
    // "frame-data-missing", "frame-missing", "cache-hit",
    // "shared-cache-hit", "empty-content", "redrawn".
    const QString& lastRedrawResult() const { return m_lastRedrawResult; }
    int frameId() const { return m_frameId; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    qint64 viewportSerial() const { return m_viewportSerial; }

    // Identifies what a thumbnail of the frame at W x H shows, so that frames
    // with equal keys (and content generation) can share one rendering.
    static QByteArray contentKey(int canvasWidth, int canvasHeight, const GifFrameData& frame, bool displayFlag,
                                 qint64 colorSpaceRevision);
    // The destination of a content rectangle of aspect width / |height|
    // fitted into W x H, centred: (left, top, right, bottom).
    static QRectF fitContent(float contentWidth, float contentHeight, int canvasWidth, int canvasHeight);

private:
    bool contextUsable() const;
    void drawFrame(OrvGifFrame* frame, const GifFrameData& data, int w, int h);

    PaintContext* const m_context;
    int m_width = 0;
    int m_height = 0;
    QQuickItem* m_view = nullptr;
    const int m_frameId;
    float m_windowHeight = 0.0f;
    QRectF m_listRect;
    QRectF m_viewRect;
    qint64 m_viewportSerial = 0;
    bool m_loggedSinceViewport = false;
    QString m_lastRedrawResult = QStringLiteral("not-run");
    QOpenGLExtraFunctions m_gl;
    bool m_glReady = false;
};
