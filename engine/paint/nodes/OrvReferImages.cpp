#include "OrvReferImages.h"

#include "CanvasParams.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvCanvasThumbRender.h"
#include "OrvConstants.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "ViewTransform.h"
#include "api/OrvEngine.h"
#include "common/FileHelper.h"
#include "common/ImageHelpers.h"
#include "ColorWord.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>

#include <algorithm>
#include <cmath>

std::atomic<OrvReferImages*> OrvReferImages::s_current{nullptr};
std::atomic<int> OrvReferImages::s_maxSide{5000};

namespace {
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 100.0f;

QMatrix4x4 translationMatrix(double x, double y)
{
    QMatrix4x4 m;
    m.translate(float(x), float(y));
    return m;
}
} // namespace

ReferImagesLinks& OrvReferImages::links()
{
    static ReferImagesLinks instance;
    return instance;
}

OrvReferImages::OrvReferImages() { s_current.store(this); }

OrvReferImages::~OrvReferImages()
{
    m_alive->store(false);
    OrvReferImages* expected = this;
    s_current.compare_exchange_strong(expected, nullptr);
    QMutexLocker lock(&m_mutex);
    freeTextures(m_images);
    m_images.clear();
}

void OrvReferImages::freeTextures(QList<Entry>& list)
{
    // Textures belong to the paint context they were made in; once that is
    // gone their GL objects went with its context and only the wrappers are
    // freed.
    const bool owned = m_context && isCurrentPaintContext(m_context);
    for (Entry& e : list) {
        if (e.texture && !owned && e.texture->texture)
            e.texture->texture->forgetName();
        delete e.texture;
        e.texture = nullptr;
    }
}

QSGRenderNode::StateFlags OrvReferImages::changedStates() const
{
    return ViewportState | BlendState | ColorState | ScissorState;
}

bool OrvReferImages::usable()
{
    if (s_current.load() != this)
        return false;
    OrvGLView* view = readyPaintView();
    if (!view || !view->context)
        return false;
    m_context = view->context;
    return true;
}

void OrvReferImages::repaint()
{
    if (OrvGLView* view = readyPaintView())
        view->updateView();
}

void OrvReferImages::storeSettings()
{
    if (m_context && m_context->draft)
        m_context->draft->writeReferInfo2Database();
}

void OrvReferImages::setQuickItem(QQuickItem* item)
{
    m_item = item;
    m_window = item ? item->window() : nullptr;
}

void OrvReferImages::setViewport(float windowHeightPx, const QRectF&, const QRectF& itemRectPx)
{
    m_windowHeight = windowHeightPx;
    m_rect = itemRectPx;
}

void OrvReferImages::initializeGL()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid()) {
        qCInfo(lcOrvView).noquote() << "OrvReferImages::initializeGL skipped: no valid OpenGL context";
        return;
    }
    initializeOpenGLFunctions();
    m_glReady = true;
}

void OrvReferImages::resize(int width, int height)
{
    if (width == 0 || height == 0 || (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
    m_projection.setToIdentity();
    m_projection.ortho(-width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f, -1.0f, 1.0f);
    m_pixelToCentred.setToIdentity();
    m_pixelToCentred.scale(1.0f, -1.0f, 1.0f);
    m_pixelToCentred.translate(-width / 2.0f, -height / 2.0f);
    m_centredToPixel = m_pixelToCentred.inverted();
}

QMatrix4x4 OrvReferImages::nodeMatrix() const { return m_centredToPixel * m_board * m_model; }

QPointF OrvReferImages::boardToNode(const QPointF& p) const { return nodeMatrix().map(p); }

QPointF OrvReferImages::nodeToBoard(const QPointF& p) const { return nodeMatrix().inverted().map(p); }

void OrvReferImages::setBoardTransform(const QMatrix4x4& m)
{
    m_board = m;
    m_boardInverse = m.inverted();
}

void OrvReferImages::setNoColor(bool noColor)
{
    if (!usable() || !m_context->draft)
        return;
    {
        std::lock_guard<std::mutex> lock(m_context->draft->infoMutex);
        m_context->draft->referInfo.referImageNoColor = noColor;
    }
    storeSettings();
    repaint();
}

bool OrvReferImages::horiFlip()
{
    if (!usable() || !m_context->draft)
        return false;
    bool flipped = false;
    {
        std::lock_guard<std::mutex> lock(m_context->draft->infoMutex);
        flipped = !m_context->draft->referInfo.referImageHoriFlip;
        m_context->draft->referInfo.referImageHoriFlip = flipped;
    }
    storeSettings();
    repaint();
    return flipped;
}

void OrvReferImages::setBgColor(uint32_t argb)
{
    m_bgColor = argb;
    if (usable() && m_width > 0)
        repaint();
}

float OrvReferImages::getScale()
{
    if (!usable())
        return 0;
    const QPointF d = m_board.map(QPointF(1000, 0)) - m_board.map(QPointF(0, 0));
    return float(std::hypot(d.x(), d.y()) / 1000.0);
}

void OrvReferImages::setScale(float scale)
{
    if (!usable())
        return;
    const float current = getScale();
    if (current <= 0)
        return;
    const float target = std::clamp(scale, kMinScale, kMaxScale);
    QMatrix4x4 s;
    s.scale(target / current, target / current, 1.0f);
    setBoardTransform(s * m_board);
    repaint();
}

float OrvReferImages::getRotate() { return usable() ? m_rotation : 0; }

void OrvReferImages::setRotate(int degrees)
{
    if (!usable())
        return;
    QMatrix4x4 r;
    r.rotate(-(float(degrees) - m_rotation), 0, 0, 1);
    setBoardTransform(r * m_board);
    m_rotation = float(degrees);
    repaint();
}

void OrvReferImages::fitView(int mode)
{
    if (!usable() || m_width <= 0 || m_height <= 0 || m_boardSize.isEmpty())
        return;
    if (mode == 3 || mode == 1) {
        QMatrix4x4 m;
        const float bw = float(m_boardSize.width()), bh = float(m_boardSize.height());
        if (bw > 0.9f * m_width || bh > 0.9f * m_height) {
            const float s = std::min(0.9f * m_width / bw, 0.9f * m_height / bh);
            m.scale(s, s, 1.0f);
        }
        if (mode == 1) {
            QMatrix4x4 r;
            r.rotate(-m_rotation, 0, 0, 1);
            m = r * m;
        } else {
            m_rotation = 0;
        }
        setBoardTransform(m);
    } else {
        QMatrix4x4 r;
        r.rotate(m_rotation, 0, 0, 1);
        setBoardTransform(r * m_board);
        m_rotation = 0;
    }
    repaint();
}

void OrvReferImages::zoomAbout(QPointF nodePoint, float factor)
{
    QPointF b = nodeToBoard(nodePoint);
    b.setX(std::clamp(b.x(), 0.0, double(m_boardSize.width())));
    b.setY(std::clamp(b.y(), 0.0, double(m_boardSize.height())));
    const QPointF c = m_pixelToCentred.map(boardToNode(b));
    QMatrix4x4 s;
    s.scale(factor, factor, 1.0f);
    setBoardTransform(translationMatrix(c.x(), c.y()) * s * translationMatrix(-c.x(), -c.y()) * m_board);
}

void OrvReferImages::handleEvent(OrvEvent* event)
{
    OrvThumbInput in;
    if (toThumbInput(event, in))
        handleInput(in);
}

void OrvReferImages::handleInput(const OrvThumbInput& e)
{
    if (!usable())
        return;
    switch (e.action) {
    case 7:
    case 8:
        m_hover = e.points[0];
        return;
    case 9:
        m_hover = QPointF(-1, -1);
        return;
    case 10: {
        if (m_hover.x() < 0 || m_hover.y() < 0 || m_boardSize.isEmpty())
            return;
        const int steps = int(std::fabs(e.wheelDelta)) / 120;
        const float f = float(std::pow(e.wheelDelta < 0 ? 0.9 : 1.2, std::max(steps, 1)));
        const float zoomed = getScale() * f;
        if (zoomed < kMinScale || zoomed > kMaxScale)
            return;
        zoomAbout(m_hover, f);
        repaint();
        return;
    }
    default:
        break;
    }
    m_hover = QPointF(-1, -1);
    if (e.pointCount < 2) {
        const QPointF p = e.points[0];
        if (e.action == 0) {
            m_lastPoint = p;
        } else if (e.action == 2) {
            double dx = p.x() - m_lastPoint.x(), dy = p.y() - m_lastPoint.y();
            if (!m_boardSize.isEmpty()) {
                const QPointF corners[4] = {boardToNode({0, 0}), boardToNode({double(m_boardSize.width()), 0}),
                                            boardToNode({0, double(m_boardSize.height())}),
                                            boardToNode({double(m_boardSize.width()), double(m_boardSize.height())})};
                double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
                for (const QPointF& c : corners) {
                    minX = std::min(minX, c.x());
                    maxX = std::max(maxX, c.x());
                    minY = std::min(minY, c.y());
                    maxY = std::max(maxY, c.y());
                }
                if ((minX > m_width && dx > 0) || (maxX < 0 && dx < 0))
                    dx = 0;
                if ((minY > m_height && dy > 0) || (maxY < 0 && dy < 0))
                    dy = 0;
            }
            setBoardTransform(translationMatrix(dx, -dy) * m_board);
            m_lastPoint = p;
            repaint();
        }
        return;
    }
    const QPointF a = e.points[0], b = e.points[1];
    const QPointF mid = (a + b) / 2.0;
    const float distance = float(std::hypot(a.x() - b.x(), a.y() - b.y()));
    if (e.action == 0 || m_lastDistance <= 0) {
        m_lastMid = mid;
        m_lastDistance = distance;
        return;
    }
    if (e.action != 2)
        return;
    float f = distance / m_lastDistance;
    const float scale = getScale();
    if ((scale * f < kMinScale && f < 1) || (scale * f > kMaxScale && f > 1))
        f = 1;
    if (!m_boardSize.isEmpty())
        zoomAbout(mid, f);
    setBoardTransform(translationMatrix(mid.x() - m_lastMid.x(), -(mid.y() - m_lastMid.y())) * m_board);
    m_lastMid = mid;
    m_lastDistance = distance;
    repaint();
}

void OrvReferImages::addImages(const QList<QString>& paths)
{
    qCInfo(lcOrvView) << "OrvReferImages::addImages" << paths.size();
    if (!usable() || !m_context->draft)
        return;
    DraftEntity* draft = m_context->draft;
    int added = 0;
    for (const QString& given : paths) {
        const QString path = orv::paths::resolveReferPath(orv::paths::urlToLocalPath(given));
        if (path.isEmpty()) {
            qCWarning(lcOrvView) << "OrvReferImages::addImages refused path" << given;
            continue;
        }
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!reader.canRead() || size.width() <= 0 || size.height() <= 0) {
            qCWarning(lcOrvView) << "OrvReferImages::addImages unreadable" << path << reader.errorString();
            continue;
        }
        if (size.width() > kMaxSide || size.height() > kMaxSide
            || int64_t(size.width()) * size.height() > kMaxPixels) {
            qCWarning(lcOrvView) << "OrvReferImages::addImages too large" << path << size;
            continue;
        }
        const QString name = QUuid::createUuid().toString(QUuid::Id128);
        const QString target = draft->getReferImagePath(name);
        if (target.isEmpty() || !QFile::copy(path, target)) {
            qCWarning(lcOrvView) << "OrvReferImages::addImages copy failed" << path;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(draft->infoMutex);
            draft->referInfo.referImages.append(OrvConst::ReferScheme + name);
        }
        ++added;
        qCInfo(lcOrvView) << "OrvReferImages::addImages" << path << size.width() << size.height();
    }
    if (added > 0)
        storeSettings();
    loadImages();

    OrvGLView* view = readyPaintView();
    if (!view)
        return;
    const int asked = int(paths.size());
    view->queueEvent([this, alive = m_alive, asked, added] {
        if (!alive->load() || !usable())
            return;
        QElapsedTimer timer;
        timer.start();
        packImages();
        fitView(3);
        repaint();
        if (asked > 0) {
            int entries = 0;
            if (m_context->draft) {
                std::lock_guard<std::mutex> lock(m_context->draft->infoMutex);
                entries = int(m_context->draft->referInfo.referImages.size());
            }
            int loaded = 0;
            {
                QMutexLocker lock(&m_mutex);
                loaded = int(m_images.size());
            }
            if (auto notify = links().onReferImagesAdded) {
                if (OrvGLView* v = readyPaintView())
                    v->postEvent([notify, asked, added, entries, loaded] { notify(asked, added, entries, loaded); });
            }
        }
        qCInfo(lcOrvView) << "OrvReferImages packImages" << timer.elapsed();
    }, QStringLiteral("OrvReferImages::addImages"), true);
}

void OrvReferImages::loadImages()
{
    if (!m_context || !m_context->draft)
        return;
    DraftEntity* draft = m_context->draft;
    QStringList stored;
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        stored = draft->referInfo.referImages;
    }
    const int maxSide = stored.size() <= 4 ? 5000 : 2000;
    s_maxSide = maxSide;
    for (const QString& entry : stored) {
        QElapsedTimer timer;
        timer.start();
        // Only names inside the draft's reference folder are read.
        if (!entry.startsWith(OrvConst::ReferScheme)) {
            qCWarning(lcOrvView) << "loadImages skipped entry outside the reference folder" << entry;
            continue;
        }
        const QString path = draft->getReferImagePath(entry.mid(OrvConst::ReferScheme.size()));
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide
            || int64_t(size.width()) * size.height() > kMaxPixels) {
            qCWarning(lcOrvView) << "loadImages refused" << path << size;
            continue;
        }
        QImage picture = loadScaledImage(path, maxSide, maxSide);
        if (picture.isNull()) {
            qCWarning(lcOrvView) << "loadImages unreadable" << path;
            continue;
        }
        picture = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        picture.setColorSpace(QColorSpace::SRgb);
        picture = picture.mirrored(false, true);
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_images.begin(), m_images.end(), [&](const Entry& e) { return e.path == path; });
        if (it != m_images.end()) {
            it->picture = picture;
        } else {
            Entry e;
            e.path = path;
            e.picture = picture;
            m_images.append(e);
        }
        qCInfo(lcOrvView) << "loadImages" << path << timer.elapsed();
    }
}

bool OrvReferImages::calculatePackingPositions(const QList<QSize>& sizes, QList<QRect>& rects, QSize& boardSize,
                                               int maxSide)
{
    struct Item {
        int index;
        int w;
        int h;
    };
    std::vector<Item> items;
    int64_t area = 0;
    int widest = 0, tallest = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize s = sizes[i];
        if (s.width() <= 0 || s.height() <= 0)
            continue;
        items.push_back({i, s.width(), s.height()});
        area += int64_t(s.width()) * s.height();
        widest = std::max(widest, s.width());
        tallest = std::max(tallest, s.height());
    }
    rects.clear();
    if (items.empty()) {
        boardSize = QSize(0, 0);
        return true;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return std::max(a.w, a.h) > std::max(b.w, b.h); });
    const int side = int(std::sqrt(1.5 * double(area)));
    int binW = std::max(side, widest);
    int binH = std::max(side, tallest);
    const int64_t limit = (int64_t(maxSide) + 1) * 10;
    while (true) {
        std::vector<QRect> freeRects{QRect(0, 0, binW, binH)};
        std::vector<QRect> placed(size_t(sizes.size()));
        bool ok = true;
        for (const Item& item : items) {
            int best = -1;
            int bestShort = 0, bestLong = 0;
            for (size_t f = 0; f < freeRects.size(); ++f) {
                const QRect& r = freeRects[f];
                if (r.width() < item.w || r.height() < item.h)
                    continue;
                const int lw = r.width() - item.w, lh = r.height() - item.h;
                const int s = std::min(lw, lh), l = std::max(lw, lh);
                if (best < 0 || s < bestShort || (s == bestShort && l < bestLong)) {
                    best = int(f);
                    bestShort = s;
                    bestLong = l;
                }
            }
            if (best < 0) {
                ok = false;
                break;
            }
            const QRect chosen = freeRects[size_t(best)];
            placed[size_t(item.index)] = QRect(chosen.x(), chosen.y(), item.w, item.h);
            freeRects.erase(freeRects.begin() + best);
            if (item.w < chosen.width())
                freeRects.push_back(QRect(chosen.x() + item.w, chosen.y(), chosen.width() - item.w, chosen.height()));
            if (item.h < chosen.height())
                freeRects.push_back(QRect(chosen.x(), chosen.y() + item.h, item.w, chosen.height() - item.h));
            std::vector<QRect> kept;
            for (size_t i = 0; i < freeRects.size(); ++i) {
                bool contained = false;
                for (size_t j = 0; j < freeRects.size() && !contained; ++j)
                    contained = i != j && freeRects[j].contains(freeRects[i])
                        && (freeRects[j] != freeRects[i] || j < i);
                if (!contained && freeRects[i].width() > 0 && freeRects[i].height() > 0)
                    kept.push_back(freeRects[i]);
            }
            freeRects = kept;
        }
        if (ok) {
            int right = 0, bottom = 0;
            for (const QRect& r : placed) {
                rects.append(r);
                if (!r.isEmpty()) {
                    right = std::max(right, r.right());
                    bottom = std::max(bottom, r.bottom());
                }
            }
            boardSize = QSize(right + 1, bottom + 1);
            return true;
        }
        binW += widest / 2 + 10;
        binH += tallest / 2 + 10;
        if (binW > limit || binH > limit) {
            qCWarning(lcOrvView) << "packImages" << "CalculatePackingPositions: Failed, size limit exceeded.";
            return false;
        }
    }
}

void OrvReferImages::packImages()
{
    if (!usable() || !m_context->draft)
        return;
    {
        std::lock_guard<std::mutex> lock(m_context->draft->infoMutex);
        if (m_context->draft->referInfo.referImages.isEmpty())
            return;
    }
    QList<QSize> sizes;
    {
        QMutexLocker lock(&m_mutex);
        for (const Entry& e : m_images)
            sizes.append(e.picture.size());
    }
    qCInfo(lcOrvView) << "packImages calculatePackingPositions begin count" << sizes.size();
    QElapsedTimer timer;
    timer.start();
    QList<QRect> rects;
    QSize board;
    const bool ok = calculatePackingPositions(sizes, rects, board, s_maxSide.load());
    qCInfo(lcOrvView) << "packImages calculatePackingPositions end" << "elapsed" << timer.elapsed() << "ok" << ok;
    if (!ok || rects.size() != sizes.size()) {
        rects.clear();
        int y = 0, widest = 0;
        for (const QSize& s : sizes) {
            rects.append(QRect(0, y, s.width(), s.height()));
            y += s.height();
            widest = std::max(widest, s.width());
        }
        board = QSize(widest, y);
    }
    timer.restart();
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_images.size() && i < rects.size(); ++i) {
            Entry& e = m_images[i];
            if (rects[i].isEmpty())
                continue;
            if (e.texture && (e.texture->width() != e.picture.width() || e.texture->height() != e.picture.height())) {
                delete e.texture;
                e.texture = nullptr;
            }
            if (!e.texture) {
                auto* canvas = new OrvCanvas(m_context);
                canvas->init(nullptr, 0, false);
                const int64_t bytes = int64_t(e.picture.sizeInBytes());
                if (!canvas->resize(e.picture.width(), e.picture.height(), 0)
                    || !canvas->setTextureData(e.picture.constBits(), bytes, 0, 0, e.picture.width(),
                                               e.picture.height())) {
                    qCWarning(lcOrvView) << "packImages texture failed" << e.path;
                    delete canvas;
                    continue;
                }
                e.texture = canvas;
                qCInfo(lcOrvView) << "packImages init tex" << e.path << e.picture.width() << e.picture.height();
            }
            e.rect = rects[i];
        }
    }
    qCInfo(lcOrvView) << "packImages init tex" << "elapsed" << timer.elapsed();
    m_boardSize = board;
    m_model.setToIdentity();
    m_model.translate(-board.width() / 2.0f, board.height() / 2.0f);
    m_model.scale(1.0f, -1.0f, 1.0f);
}

void OrvReferImages::clearMemoryImages()
{
    if (!usable() || !m_context->draft)
        return;
    DraftEntity* draft = m_context->draft;
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        draft->referInfo.referImages.clear();
    }
    storeSettings();
    const QString folder = draft->getReferImagePath(QString());
    if (!folder.isEmpty())
        FileHelper::emptyFolder(folder);
    if (OrvGLView* view = readyPaintView()) {
        view->queueEvent([this, alive = m_alive] {
            if (!alive->load() || !usable())
                return;
            {
                QMutexLocker lock(&m_mutex);
                freeTextures(m_images);
                m_images.clear();
            }
            m_boardSize = QSize();
            repaint();
        }, QStringLiteral("OrvReferImages::clearMemoryImages"), true);
    }
}

QList<OrvReferImages::Entry> OrvReferImages::entries()
{
    QMutexLocker lock(&m_mutex);
    QList<Entry> out = m_images;
    for (Entry& e : out)
        e.texture = nullptr;
    return out;
}

void OrvReferImages::render(const RenderState*)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid() || !m_glReady || !usable() || m_width <= 0 || m_height <= 0)
        return;
    const bool timing = OrvEngine::getRecordRenderTime();
    if (timing)
        qCInfo(lcOrvView) << "OrvReferImages::render----------RecordRenderTime begin";
    QElapsedTimer timer;
    timer.start();
    const int x = int(m_rect.left());
    const int y = int(m_windowHeight - m_rect.bottom());
    const int w = int(std::ceil(m_rect.width()));
    const int h = int(std::ceil(m_rect.height()));
    float rgba[4];
    argbToPremultipliedRgba(m_bgColor, 1.0f, rgba);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glViewport(x, y, w, h);

    bool noColor = false, flip = false;
    if (m_context->draft) {
        std::lock_guard<std::mutex> lock(m_context->draft->infoMutex);
        noColor = m_context->draft->referInfo.referImageNoColor;
        flip = m_context->draft->referInfo.referImageHoriFlip;
    }
    const QMatrix4x4 mvp = m_projection * m_board * m_model;
    QMutexLocker lock(&m_mutex);
    for (const Entry& e : m_images) {
        if (!e.texture || e.rect.isEmpty())
            continue;
        const float pw = float(e.texture->width()), ph = float(e.texture->height());
        float vertices[18];
        ViewTransform::rectToVertices(float(e.rect.x()), float(e.rect.y()), float(e.rect.x()) + pw,
                                      float(e.rect.y()) + ph, vertices);
        float texcoords[12];
        ViewTransform::rectToTexcoords(OrvRect(0, 0, pw, ph), pw, ph, texcoords);
        if (flip) {
            for (int i = 0; i < 12; i += 2)
                texcoords[i] = 1.0f - texcoords[i];
        }
        WarpedDraw draw;
        draw.opacity = 1.0f;
        draw.premultiplied = true;
        draw.blendSource = 0;
        draw.matrix = mvp;
        draw.vertices = vertices;
        draw.texcoords = texcoords;
        draw.lightTableFactor = 1.0f;
        draw.liquifyPercent = 1.0f;
        draw.grey = noColor;
        e.texture->drawCanvasWarped(draw);
    }
    const qint64 elapsed = timer.elapsed();
    if (timing || elapsed > 1000)
        qCInfo(lcOrvView) << "OrvReferImages::render----------elapsed=" << elapsed;
}
