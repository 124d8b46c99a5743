#pragma once

#include "api/OrvReferImagesRender.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QPointF>
#include <QRecursiveMutex>
#include <QRect>
#include <QSize>

#include <atomic>
#include <memory>
#include <functional>

class OrvCanvas;
class PaintContext;
class QQuickWindow;
struct OrvThumbInput;

// What the board needs of the host; unset parts do nothing.
struct ReferImagesLinks {
    // The host's onReferImagesAdded: asked, added, stored entries, loaded pictures.
    std::function<void(int asked, int added, int entries, int loaded)> onReferImagesAdded;
};

// The reference-image board: pictures the user keeps beside the canvas,
// copied into the draft's reference folder, packed onto one board and drawn
// with their own pan, zoom and rotation. One node is current at a time.
// addImages, clearMemoryImages and the flag, scale and rotation calls come
// from the host's GUI thread; everything else runs on the render thread.
class OrvReferImages : public OrvReferImagesRender, protected QOpenGLExtraFunctions {
public:
    // Pictures larger than this on a side, or than kMaxPixels in all, are
    // refused before they are copied.
    static constexpr int kMaxSide = 30000;
    static constexpr int64_t kMaxPixels = 200'000'000;

    OrvReferImages();
    ~OrvReferImages() override;
    OrvReferImages(const OrvReferImages&) = delete;
    OrvReferImages& operator=(const OrvReferImages&) = delete;

    static OrvReferImages* current() { return s_current.load(); }
    static ReferImagesLinks& links();

    // Guillotine packing with best-short-side fit; rects get one entry per
    // size (empty for empty sizes), inclusive right and bottom as QRect has.
    static bool calculatePackingPositions(const QList<QSize>& sizes, QList<QRect>& rects, QSize& boardSize,
                                          int maxSide);

    // --- Render node ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;

    // --- OrvRender ---
    void setQuickItem(QQuickItem* item) override;
    void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx) override;
    void initializeGL() override;
    void resize(int width, int height) override;

    // --- OrvCanvasThumbRender ---
    void setNoColor(bool noColor) override;
    bool horiFlip() override;
    void setBgColor(uint32_t argb) override;
    void handleEvent(OrvEvent* event) override;
    void handleInput(const OrvThumbInput& event);
    float getScale() override;
    void setScale(float scale) override;
    float getRotate() override;
    void setRotate(int degrees) override;
    void fitView(int mode) override;

    // --- OrvReferImagesRender ---
    void addImages(const QList<QString>& paths) override;
    void clearMemoryImages() override;

    // Render thread.
    void loadImages();
    void packImages();

    struct Entry {
        QString path;
        QImage picture;
        OrvCanvas* texture = nullptr;
        QRect rect;
    };
    // Copies under the mutex, without textures.
    QList<Entry> entries();
    QSize boardSize() const { return m_boardSize; }
    // Board pixel to node pixel and back, through the board transform.
    QPointF boardToNode(const QPointF& p) const;
    QPointF nodeToBoard(const QPointF& p) const;
    static int referImageMaxSide() { return s_maxSide.load(); }

private:
    bool usable();
    void repaint();
    void storeSettings();
    QMatrix4x4 nodeMatrix() const; // board pixels to node pixels
    void setBoardTransform(const QMatrix4x4& m);
    void zoomAbout(QPointF nodePoint, float factor);
    void freeTextures(QList<Entry>& list);

    static std::atomic<OrvReferImages*> s_current;
    static std::atomic<int> s_maxSide;

    bool m_glReady = false;
    PaintContext* m_context = nullptr;
    QQuickItem* m_item = nullptr;
    QQuickWindow* m_window = nullptr;
    float m_windowHeight = 0;
    QRectF m_rect;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_bgColor = 0xff303030u;
    QRecursiveMutex m_mutex;
    // Cleared when the node goes: a job the node queued on the view may run
    // after the scene graph deleted it.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    QList<Entry> m_images;
    QSize m_boardSize;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_pixelToCentred;
    QMatrix4x4 m_centredToPixel;
    QMatrix4x4 m_board;
    QMatrix4x4 m_boardInverse;
    QMatrix4x4 m_model;
    float m_rotation = 0; // degrees, as setRotate set it
    QPointF m_hover{-1, -1};
    QPointF m_lastPoint;
    QPointF m_lastMid;
    float m_lastDistance = 0;
};
