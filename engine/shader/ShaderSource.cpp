#include "ShaderSource.h"

#include "AssertsManager.h"

namespace {
constexpr int kMaxIncludeDepth = 4;

QByteArray expand(const QByteArray& source, const ShaderResourceReader& reader, int depth)
{
    static const QByteArray kInclude("#include \"");
    if (!source.contains(kInclude))
        return source;
    QByteArray out;
    out.reserve(source.size());
    for (const QByteArray& line : source.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const int end = int(trimmed.lastIndexOf('"'));
        if (trimmed.startsWith(kInclude) && end > kInclude.size() && depth < kMaxIncludeDepth) {
            const QByteArray name = trimmed.mid(kInclude.size(), end - kInclude.size());
            if (!name.contains("..")) {
                out += expand(reader(QStringLiteral("shaders/") + QString::fromUtf8(name)), reader, depth + 1);
                out += '\n';
                continue;
            }
        }
        out += line;
        out += '\n';
    }
    out.chop(1);
    return out;
}
} // namespace

QByteArray readShaderResource(const QString& path)
{
    // The first use registers the bundle that holds the shader sources.
    AssertsManager::getInstance();
    return AssertsManager::readDecrypted(path);
}

QByteArray expandShaderIncludes(const QByteArray& source, const ShaderResourceReader& reader)
{
    return expand(source, reader, 0);
}

QByteArray assembleShaderSource(const QByteArray& header, const QString& defines, QByteArray source, bool gles)
{
    for (const char* strip : {"#version 300 es", "precision highp int;", "precision mediump int;",
                              "precision highp float;", "precision mediump float;"})
        source.replace(strip, "");
    QByteArray text = header + defines.toUtf8();
    if (!gles)
        text += "#define lowp\n#define mediump\n#define highp\n";
    return text + source;
}
