#pragma once

// A transform between two RGB spaces: between two named working profiles
// through colour-space connectors, or between two ICC profiles through a
// pair of Little CMS float transforms. When the conversion is exactly one
// 3x3 matrix between two parametric curves, the GPU gets those; otherwise
// it gets the transform's own colour lookup image.

#include "CMSProfile.h"
#include "CMSTransform.h"

#include <QImage>
#include <QList>

#include <lcms2.h>

#include <memory>

class TransformRGB : public CMSTransform {
public:
    TransformRGB(std::shared_ptr<ProfileRGB> source, std::shared_ptr<ProfileRGB> destination);
    // Takes both handles (RGBA float to RGBA float); made with
    // lcms::createTappedTransform so that their pipelines can be read.
    TransformRGB(cmsHTRANSFORM forward, cmsHTRANSFORM backward);
    ~TransformRGB() override;

    uint transformColor(uint rgba) override { return transformColorForward(rgba); }
    uint transformColorForward(uint rgba) override;
    uint transformColorBackward(uint rgba) override;
    QList<float> colorComponents(uint rgba) override;
    QByteArray transformPixels(const QByteArray& pixels) override;
    QList<float> transformComponents(const QList<float>& components) override { return components; }

    // The fast path: all three filled or all empty. The matrix is
    // column-major, linear source RGB to linear destination RGB; a curve is
    // a, b, c, d, e, f, g of (a x + b)^g + e for x >= d, else c x + f.
    const QList<float>& matrix() const { return m_matrix; }
    const QList<float>& sourceCurve() const { return m_sourceCurve; }
    const QList<float>& destinationCurve() const { return m_destinationCurve; }

    // The lookup image, built on first use; null when it cannot be made.
    const QImage& buildLutImage();

    // Seven parameters of a curve-set stage whose three curves agree, or
    // false. An estimated gamma is inverted for an output stage.
    static bool readCurveSetParameters(const cmsStage* stage, bool invertEstimated, QList<float>* out);
    // Matrix and curves of a Little CMS pipeline of the form curves, one or
    // two matrices, curves (a pair of curve sets stands for the identity
    // matrix, which Little CMS removes); false for any other pipeline.
    static bool matrixAndCurvesOf(const cmsPipeline* pipeline, QList<float>* matrix, QList<float>* sourceCurve,
                                  QList<float>* destinationCurve);

private:
    uint transformOne(uint rgba, bool forward);
    void extractMatrixAndCurves(cmsPipeline* pipeline);

    std::shared_ptr<ProfileRGB> m_sourceProfile;
    std::shared_ptr<ProfileRGB> m_destinationProfile;
    cmsHTRANSFORM m_forwardHandle = nullptr;
    cmsHTRANSFORM m_backwardHandle = nullptr;
    std::shared_ptr<ColorManager::Connector> m_forwardConnector;
    std::shared_ptr<ColorManager::Connector> m_backwardConnector;
    QList<float> m_matrix;
    QList<float> m_sourceCurve;
    QList<float> m_destinationCurve;
    QImage m_lutImage;
};
