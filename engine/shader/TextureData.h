#pragma once

#include "GLTexture.h"

#include <QString>
#include <array>
#include <memory>

// Left, top, right, bottom: first column and row, last column and row plus
// one, of the pixels with non-zero alpha; (0, 0, 1, 1) when none has alpha.
using AlphaBounds = std::array<int, 4>;
AlphaBounds alphaBounds(const QImage& image);

// One cached image: its texture, an optional filtered copy of the same size,
// its size and the bounds of its visible pixels.
struct TextureData {
    QString key;
    std::unique_ptr<GLTexture> texture;
    std::unique_ptr<GLTexture> processed;
    int type = 0;
    int width = 0;
    int height = 0;
    int bytes = 0;
    AlphaBounds alphaBounds{};
    AlphaBounds paddedBounds{};
    bool mipmap = false;
};
