#pragma once

// Layer pixel files for the sync peer: written and read through the engine's
// own layer file reader and writer, so that "the same pixels" means what the
// canvas would load.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace orv::test::peer {

// Noise pixels (RGBA, premultiplied-valid) that differ per layer and seed and
// do not compress much, so that a draft has real weight.
QByteArray peerLayerPixels(int side, quint32 seed);

// Writes one layer pixel file of side x side pixels, in strips.
bool peerWriteLayer(const QString& path, int side, quint32 seed);

// SHA-256 (hex) of a layer pixel file's decoded sections and their
// rectangles; empty when the file is missing, cut short or damaged.
QString peerLayerHash(const QString& path);

// name -> hash of every file in the layers folder (damaged ones map to "").
QMap<QString, QString> peerLayerHashes(const QString& layersDir);

// One digest over the sorted name -> hash pairs.
QString peerDigest(const QMap<QString, QString>& hashes);

} // namespace orv::test::peer
