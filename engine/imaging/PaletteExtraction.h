#pragma once

// The dominant colours of an image file: an octree colour quantizer that
// stops growing downwards once a level holds more nodes than colours were
// asked for, and then drops the least-populated nodes instead of merging
// them. Synchronous, local state only; any thread.

#include <QList>
#include <QString>

#include <cstdint>

class QImage;

// One node of the colour tree.
struct ColorOctreeNode {
    uint32_t count = 0; // pixels that passed through this node
    int32_t level = -1; // -1 for the root, 0 .. 7 below it
    int32_t sumRed = 0;
    int32_t sumGreen = 0;
    int32_t sumBlue = 0;
    uint32_t color = 0; // the average colour, filled when emitted
    ColorOctreeNode* parent = nullptr;
    ColorOctreeNode* next = nullptr;              // next node of the same level's list
    ColorOctreeNode* children[8] = {};            // live children by octant
    ColorOctreeNode* allChildren[8] = {};         // every child ever made; frees the tree
};

// Up to `count` colours 0xAARRGGBB with alpha 255, shallowest level first
// and, within a level, newest node first. Empty for count <= 0 or a file
// that cannot be read as an image. Images larger than 1000 x 1000 are scaled
// down to fit first.
QList<uint32_t> extractPalette(const QString& path, int count);

// The same over an image already in memory; alpha is not looked at.
QList<uint32_t> extractPalette(const QImage& image, int count);
