#include "MeshWarp.h"

#include "DeformLog.h"
#include "LayerAction.pb.h"

#include <algorithm>
#include <cmath>

QPointF mlsAffineDeform(const QPointF& v, const QPointF* p, const QPointF* q, int n, MlsScratch& s)
{
    if (n <= 0)
        return v;
    s.weights.resize(size_t(n));
    s.pHat.resize(size_t(n));
    s.qHat.resize(size_t(n));
    s.coeffs.resize(size_t(n));
    float wSum = 0, px = 0, py = 0, qx = 0, qy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = p[i].x() - v.x(), dy = p[i].y() - v.y();
        if (dx == 0 && dy == 0)
            return q[i];
        const float w = float(0.5 / (dx * dx + dy * dy));
        // So close that the weight overflows: the point sits on p[i].
        if (!std::isfinite(w))
            return q[i];
        s.weights[size_t(i)] = w;
        wSum += w;
        px += w * float(p[i].x());
        py += w * float(p[i].y());
        qx += w * float(q[i].x());
        qy += w * float(q[i].y());
    }
    const float pStarX = px / wSum, pStarY = py / wSum;
    const float qStarX = qx / wSum, qStarY = qy / wSum;
    float m00 = 0, m01 = 0, m11 = 0;
    for (int i = 0; i < n; ++i) {
        const float w = s.weights[size_t(i)];
        const float hx = float(p[i].x()) - pStarX, hy = float(p[i].y()) - pStarY;
        s.pHat[size_t(i)] = QPointF(hx, hy);
        s.qHat[size_t(i)] = QPointF(float(q[i].x()) - qStarX, float(q[i].y()) - qStarY);
        m00 += w * hx * hx;
        m01 += w * hx * hy;
        m11 += w * hy * hy;
    }
    const float det = m00 * m11 - m01 * m01;
    const float vx = float(v.x()) - pStarX, vy = float(v.y()) - pStarY;
    if (!(det > 1e-6f * m00 * m11) || !std::isfinite(det))
        return QPointF(qStarX + vx, qStarY + vy);
    // (v - p*) M^-1, with M^-1 = adj(M) / det.
    const float rx = (vx * m11 - vy * m01) / det;
    const float ry = (-vx * m01 + vy * m00) / det;
    float outX = qStarX, outY = qStarY;
    for (int j = 0; j < n; ++j) {
        const QPointF& ph = s.pHat[size_t(j)];
        const float a = (rx * float(ph.x()) + ry * float(ph.y())) * s.weights[size_t(j)];
        s.coeffs[size_t(j)] = a;
        outX += a * float(s.qHat[size_t(j)].x());
        outY += a * float(s.qHat[size_t(j)].y());
    }
    return QPointF(outX, outY);
}

AllImgDeformation::AllImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                                     const DeformationParams& params, bool versionFlag)
    : ImgDeformation(context, params, icons, handleSize, versionFlag)
{
    initPoints(params);
    initTexcoords(params);
    outlineVertices.clear();
    outlineIndices.clear();
}

void AllImgDeformation::initPoints(const DeformationParams& params)
{
    const float l = params.left(), t = params.top(), r = params.right(), b = params.bottom();
    const float w = r - l, h = b - t;
    const float x1 = l + w / 3, x2 = l + 2 * w / 3, y1 = t + h / 3, y2 = t + 2 * h / 3;
    const QPointF lattice[16] = {{l, t},  {x1, t},  {x2, t},  {r, t},  {r, y1},  {r, y2},  {r, b},   {x2, b},
                                 {x1, b}, {l, b},   {l, y2},  {l, y1}, {x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
    for (const QPointF& p : lattice) {
        points.append(new QPointF(p));
        initialPoints.append(p);
    }
    buildPolygon();
    handleTypes = QList<int>(16, 4);
}

int AllImgDeformation::initTexcoords(const DeformationParams& params)
{
    float l = params.left(), t = params.top(), r = params.right(), b = params.bottom();
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) {
        qCInfo(lcOrvDeform).noquote() << "AllImgDeformation: content rectangle is not finite; empty mesh";
        l = t = r = b = 0;
    }
    const float w = r - l, h = b - t;
    const float bm = std::max(params.bmw(), params.bmh());
    cellSize = std::isfinite(bm) ? std::max(bm / 40, 10.0f) : 10.0f;
    const float longest = std::max(w, h);
    if (longest / cellSize > kMaxCellsPerSide) {
        cellSize = longest / kMaxCellsPerSide;
        qCInfo(lcOrvDeform).noquote() << "AllImgDeformation: cell size raised to" << cellSize << "for a content of"
                                      << w << "x" << h;
    }
    cols = std::max(1, int(std::ceil(w / cellSize)));
    rows = std::max(1, int(std::ceil(h / cellSize)));
    auto xAt = [&](int j) { return std::min(r, l + j * cellSize); };
    auto yAt = [&](int i) { return std::min(b, t + i * cellSize); };

    gridInitial.clear();
    gridInitial.reserve((rows + 1) * (cols + 1));
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j)
            gridInitial.append(QPointF(xAt(j), yAt(i)));
    gridDeformed = gridInitial;

    texcoords.clear();
    texcoords.reserve(size_t(rows) * size_t(cols) * 12);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}) {
                float uv[2];
                sourceMapping(params, xAt(j + dj), yAt(i + di), uv);
                texcoords.insert(texcoords.end(), {uv[0], uv[1]});
            }
        }
    }

    const float x1 = l + w / 3, x2 = l + 2 * w / 3, y1 = t + h / 3, y2 = t + 2 * h / 3;
    lineSamplesInitial.clear();
    for (float x : {x1, x2})
        for (int i = 0; i <= rows; ++i)
            lineSamplesInitial.append(QPointF(x, yAt(i)));
    for (float y : {y1, y2})
        for (int j = 0; j <= cols; ++j)
            lineSamplesInitial.append(QPointF(xAt(j), y));
    lineSamplesDeformed = lineSamplesInitial;
    return rows * cols * 72;
}

void AllImgDeformation::clearOutline()
{
    outlineVertices.clear();
    outlineIndices.clear();
}

void AllImgDeformation::movePoint(float, float, float dx, float dy)
{
    if (picked)
        moveInView(*picked, dx, dy);
}

QPointF AllImgDeformation::deform(const QPointF& v)
{
    return mlsAffineDeform(v, initialPoints.constData(), m_current.data(), int(m_current.size()), mls);
}

void AllImgDeformation::buildVertices()
{
    m_current.assign(points.size(), QPointF());
    bool untouched = true;
    for (int i = 0; i < points.size(); ++i) {
        m_current[size_t(i)] = *points[i];
        untouched = untouched && *points[i] == initialPoints[i];
    }
    // Untouched handles leave every vertex exactly where it was, free of the
    // formula's rounding.
    if (untouched)
        gridDeformed = gridInitial;
    else
        for (int k = 0; k < gridInitial.size(); ++k)
            gridDeformed[k] = deform(gridInitial[k]);
    vertices.clear();
    vertices.reserve(size_t(rows) * size_t(cols) * 18);
    const int stride = cols + 1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}) {
                const QPointF& p = gridDeformed[(i + di) * stride + j + dj];
                vertices.insert(vertices.end(), {float(p.x()), float(p.y()), 0.0f});
            }
        }
    }
}

void AllImgDeformation::appendView(const QPointF& p)
{
    const QPointF v = toView(p);
    outlineVertices.insert(outlineVertices.end(), {float(v.x()), float(v.y()), 0.0f});
    outlineIndices.push_back(0.0f);
}

void AllImgDeformation::buildOutline()
{
    clearOutline();
    if (gridDeformed.isEmpty())
        return;
    const int stride = cols + 1;
    for (int j = 0; j <= cols; ++j)
        appendView(gridDeformed[j]);
    for (int i = 0; i <= rows; ++i)
        appendView(gridDeformed[i * stride + cols]);
    for (int j = cols; j >= 0; --j)
        appendView(gridDeformed[rows * stride + j]);
    for (int i = rows; i >= 0; --i)
        appendView(gridDeformed[i * stride]);
    m_current.assign(points.size(), QPointF());
    for (int i = 0; i < points.size(); ++i)
        m_current[size_t(i)] = *points[i];
    for (int k = 0; k < lineSamplesInitial.size(); ++k) {
        lineSamplesDeformed[k] = deform(lineSamplesInitial[k]);
        appendView(lineSamplesDeformed[k]);
    }
}

void AllImgDeformation::drawOutline()
{
    GLint first = 0;
    auto strip = [&](int count) {
        glDrawArrays(GL_LINE_STRIP, first, count);
        first += count;
    };
    strip(2 * cols + 2 * rows + 4);
    strip(rows + 1);
    strip(rows + 1);
    strip(cols + 1);
    strip(cols + 1);
}

void AllImgDeformation::flipPoints(bool horizontal)
{
    static const int kHorizontal[8][2] = {{0, 3}, {1, 2}, {4, 11}, {5, 10}, {6, 9}, {7, 8}, {12, 14}, {13, 15}};
    static const int kVertical[8][2] = {{0, 9}, {11, 10}, {1, 8}, {12, 13}, {2, 7}, {14, 15}, {3, 6}, {4, 5}};
    for (const auto& pair : horizontal ? kHorizontal : kVertical)
        std::swap(*points[pair[0]], *points[pair[1]]);
}

void AllImgDeformation::buildPolygon()
{
    outline.clear();
    for (int i = 0; i <= 12; ++i) {
        const QPointF& p = *points[i % 12];
        outline.append(OrvPoint(float(p.x()), float(p.y()), 0, 0, 0, -1));
    }
}

OrvRect AllImgDeformation::bounds() { return roundedBounds(gridDeformed); }
OrvRect AllImgDeformation::initialBounds() { return roundedBounds(gridInitial); }
