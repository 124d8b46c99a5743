#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <cstdint>

namespace orv::app {

// A cubic spline through at most 16 knots, single precision throughout.
struct CubicSplineData {
    static constexpr int kMaxKnots = 16;
    float x[kMaxKnots] = {};
    float y[kMaxKnots] = {};
    int32_t count = 0;
    float secondDerivative[kMaxKnots] = {};
};

// Boundary kinds: 0 gives the end slopes, 1 the end second derivatives
// (1 with both ends 0 is the natural spline). Refuses, leaving the record
// as it was, fewer than 3 or more than 16 knots and abscissas that are not
// finite and strictly increasing.
bool buildCubicSpline(CubicSplineData* spline, const float* xs, const float* ys, int count, int boundaryKind,
                      float startValue, float endValue);
// The spline at x; beyond the knots the end piece goes on, unclamped.
float evalCubicSpline(const CubicSplineData* spline, float x);

// One editable tone curve in a 0..255 square: its control points, the
// natural spline through them, the curve sampled per pixel column for
// drawing, and a 256-entry table written where objectName says:
// "pressCurves" the pen pressure table, "rgbChannel", "redChannel",
// "greenChannel" and "blueChannel" the curves of the filter record; any
// other name writes nothing. GUI thread only.
class ChannelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool changed READ changed WRITE setChanged NOTIFY changeChanged)
    Q_PROPERTY(int channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QList<QPointF> ctrlPts READ ctrlPts WRITE setCtrlPts NOTIFY ctrlPtsChanged)
    Q_PROPERTY(QList<QPointF> allPts READ allPts WRITE setAllPts NOTIFY allPtsChanged)
    Q_PROPERTY(float padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(float contentWidthPx READ contentWidthPx WRITE setContentWidthPx NOTIFY contentWidthPxChanged)
    Q_PROPERTY(float contentHeightPx READ contentHeightPx WRITE setContentHeightPx NOTIFY contentHeightPxChanged)
    Q_PROPERTY(int selectedCtrlPtIdx READ selectedCtrlPtIdx WRITE setSelectedCtrlPtIdx NOTIFY
                   selectedCtrlPtIdxChanged)

public:
    static constexpr float kMax = 255.f;
    static constexpr int kTableSize = 256;

    explicit ChannelData(QObject* parent = nullptr);

    bool changed() const { return m_changed; }
    void setChanged(bool value);
    int channel() const { return m_channel; }
    void setChannel(int value);
    QList<QPointF> ctrlPts() const { return m_ctrlPts; }
    // Each point is held inside the 0..255 square and the list is kept in
    // order of x; points that are not finite are dropped. Always emits.
    void setCtrlPts(const QList<QPointF>& value);
    QList<QPointF> allPts() const { return m_allPts; }
    void setAllPts(const QList<QPointF>& value);
    float padding() const { return m_padding; }
    void setPadding(float value);
    float contentWidthPx() const { return m_contentWidthPx; }
    void setContentWidthPx(float value);
    float contentHeightPx() const { return m_contentHeightPx; }
    void setContentHeightPx(float value);
    int selectedCtrlPtIdx() const { return m_selectedCtrlPtIdx; }
    void setSelectedCtrlPtIdx(int value);

    const CubicSplineData& spline() const { return m_spline; }

public slots:
    void initData();
    void buildSpline();
    float ptX2SplineX(float x);
    float ptY2SplineY(float y);
    float splineX2PtX(float x);
    float splineY2PtY(float y);
    float getValue(float splineX);

signals:
    void changeChanged();
    void channelChanged();
    void ctrlPtsChanged();
    void allPtsChanged();
    void selectedCtrlPtIdxChanged();
    void paddingChanged();
    void contentWidthPxChanged();
    void contentHeightPxChanged();

private:
    bool buildThrough(const QList<QPointF>& points);
    void resample();
    void writeTable();

    bool m_changed = false;
    int m_channel = 0;
    QList<QPointF> m_ctrlPts;
    QList<QPointF> m_allPts;
    float m_padding = 0.f;
    float m_contentWidthPx = kMax;
    float m_contentHeightPx = kMax;
    int m_selectedCtrlPtIdx = -1;
    CubicSplineData m_spline;
};

} // namespace orv::app
