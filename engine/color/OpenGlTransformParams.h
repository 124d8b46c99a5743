#pragma once

// The shader form of one colour transform: a lookup image (lutKey, lut) or a
// matrix between two parametric curves (matrix, sourceCurve,
// destinationCurve; see TransformRGB for their layout).

#include <QImage>
#include <QList>
#include <QString>

struct OpenGlTransformParams {
    QString lutKey;
    QImage lut;
    QList<float> matrix;
    QList<float> sourceCurve;
    QList<float> destinationCurve;
};
