#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Plain bytes of a file of the engine's built-in resource tree
// ("shaders/blit.vsh"); a missing file reads as empty bytes.
QByteArray readShaderResource(const QString& path);

// Replaces each line `#include "blends/blend_modes.glsl"` with the file of
// that name under "shaders/", read through reader, so programs share one copy
// of common functions. Names with ".." are refused and left to fail at
// compile; nesting stops after a few levels.
using ShaderResourceReader = std::function<QByteArray(const QString& path)>;
QByteArray expandShaderIncludes(const QByteArray& source, const ShaderResourceReader& reader);

// Version header, switches, precision stand-ins for desktop GL, then the
// source with its own version and precision lines removed.
QByteArray assembleShaderSource(const QByteArray& header, const QString& defines, QByteArray source, bool gles);
