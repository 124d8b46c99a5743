#include "OrvTextureManager.h"

#include "AssertsManager.h"
#include "CorePaintContext.h"
#include "ImageHelpers.h"
#include "OrvGeometry.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <QFileInfo>
#include <algorithm>

namespace {
constexpr int kFileImageLimit = 3000;
constexpr int kSmallImageLimit = 1024;
constexpr int kBoundsPadding = 6;

// A file outside the resource tree: a drive path, or an absolute path that
// names a file here (a leading "/" alone can be a resource name, "/paper/").
bool isFileSystemPath(const QString& path)
{
    if (path.size() > 1 && path.at(1) == QLatin1Char(':'))
        return true;
    return path.startsWith(QLatin1Char('/')) && QFileInfo(path).isFile();
}

QImage shrinkForPreview(QImage image)
{
    if (image.width() > 10 && image.height() > 10)
        image = image.scaled(qRound(image.width() / 3.0), qRound(image.height() / 3.0), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (image.width() > kSmallImageLimit || image.height() > kSmallImageLimit)
        image = image.scaled(kSmallImageLimit, kSmallImageLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

AlphaBounds padded(const AlphaBounds& b, int width, int height)
{
    return {std::max(0, b[0] - kBoundsPadding), std::max(0, b[1] - kBoundsPadding),
            std::min(width, b[2] + kBoundsPadding), std::min(height, b[3] + kBoundsPadding)};
}

bool isPermanent(const QString& lowerPath)
{
    return lowerPath.contains(QLatin1String("drawable/")) || lowerPath.contains(QLatin1String("/paper/"));
}

// Copies are drawn on the second framebuffer so a target attached to the
// first stays attached; the caller's binding comes back on every way out.
class SecondFramebufferScope {
public:
    SecondFramebufferScope(CorePaintContext* context, QOpenGLExtraFunctions* gl) : m_context(context), m_gl(gl)
    {
        m_gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_saved);
        if (m_context)
            m_context->useFboB = true;
    }
    ~SecondFramebufferScope()
    {
        if (m_context)
            m_context->useFboB = false;
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_saved));
    }

private:
    CorePaintContext* m_context;
    QOpenGLExtraFunctions* m_gl;
    GLint m_saved = 0;
};
} // namespace

AlphaBounds alphaBounds(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {0, 0, 1, 1};
    return {left, top, right + 1, bottom + 1};
}

OrvTextureManager::OrvTextureManager() : m_main(kMainCacheCost), m_small(kSmallCacheCost) {}

OrvTextureManager::~OrvTextureManager()
{
    if (m_singleTexture)
        glDeleteTextures(1, &m_singleTexture);
}

void OrvTextureManager::setContext(CorePaintContext* context)
{
    m_context = context;
    initializeOpenGLFunctions();
}

QString OrvTextureManager::cacheKey(const QString& path, bool mipmap)
{
    return path.toLower() + (mipmap ? QStringLiteral("#mipmap") : QStringLiteral("#base"));
}

int OrvTextureManager::mainCost(int width) { return width <= 500 ? 1 : width <= 1000 ? 5 : 10; }

int OrvTextureManager::smallCost(int width, int height)
{
    return std::max(768, int((int64_t(width) * height * 12 + 1023) / 1024));
}

TextureData* OrvTextureManager::loadTexture(const QString& path, bool mipmap, bool wantCopy, int type, bool small)
{
    return loadTextureImpl({path, nullptr, mipmap, wantCopy, type, small});
}

TextureData* OrvTextureManager::loadTextureFromImage(const ImageLoadRequest& r)
{
    return loadTextureImpl({r.path, &r.image, r.mipmap, r.wantCopy, r.type, false});
}

TextureData* OrvTextureManager::findTexture(const QString& path, bool mipmap, bool exact, bool small)
{
    const QString key = cacheKey(path, mipmap);
    TextureData* found = nullptr;
    if (small) {
        found = m_small.object(key);
    } else {
        found = m_main.object(key);
        if (!found) {
            const auto it = m_permanent.find(key);
            found = it == m_permanent.end() ? nullptr : it->second.get();
        }
    }
    if (!found && !exact)
        return findTexture(path, !mipmap, true, small);
    return found;
}

QImage OrvTextureManager::readImage(const LoadParams& p) const
{
    QImage image;
    if (p.image)
        image = *p.image;
    else if (isFileSystemPath(p.path))
        image = loadScaledImage(p.path, kFileImageLimit, kFileImageLimit);
    else
        image = AssertsManager::getInstance()->readImage(p.path, -1, -1);
    return p.small && !image.isNull() ? shrinkForPreview(image) : image;
}

TextureData* OrvTextureManager::loadTextureImpl(const LoadParams& p)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    TextureData* entry = findTexture(p.path, p.mipmap, true, p.small);
    if (hasFailedTooOften(p.path))
        return entry;
    const int type = p.type == 3 ? 0 : p.type;
    const bool copyDue = p.wantCopy && type != 0 && p.type >= 0 && (!entry || !entry->processed || entry->type != type);
    if (entry && !copyDue)
        return entry;

    SecondFramebufferScope scope(m_context, this);
    if (entry)
        return addProcessedCopy(*entry, type);

    const QImage image = readImage(p);
    auto texture = std::make_unique<GLTexture>(m_context);
    if (image.isNull() || !texture->loadImage(image, p.mipmap)) {
        recordLoadFailure(p.path);
        return nullptr;
    }
    InsertParams insert;
    insert.path = p.path;
    insert.type = type;
    insert.width = image.width();
    insert.height = image.height();
    insert.mipmap = p.mipmap;
    insert.small = p.small;
    if (p.wantCopy)
        insert.alphaBounds = alphaBounds(image);
    insert.texture = std::move(texture);
    TextureData* created = insertTexture(std::move(insert));
    if (created && copyDue)
        addProcessedCopy(*created, type);
    return created;
}

TextureData* OrvTextureManager::addProcessedCopy(TextureData& entry, int type)
{
    if (!entry.texture)
        return &entry;
    if (!entry.processed) {
        entry.processed = std::make_unique<GLTexture>(m_context);
        entry.processed->create(entry.width, entry.height, RGBA8);
        entry.bytes += 4 * entry.width * entry.height;
    }
    const bool fine = type < 2;
    renderFilteredCopy(*entry.processed, *entry.texture, entry.width, entry.height, fine ? 2 : 1, fine ? 3.0f : 1.0f);
    entry.type = type;
    return &entry;
}

TextureData* OrvTextureManager::insertTexture(InsertParams p)
{
    if (TextureData* existing = findTexture(p.path, p.mipmap, true, p.small))
        return existing;
    auto entry = std::make_unique<TextureData>();
    entry->key = cacheKey(p.path, p.mipmap);
    entry->bytes = 4 * p.width * p.height * ((p.texture ? 1 : 0) + (p.processed ? 1 : 0));
    entry->texture = std::move(p.texture);
    entry->processed = std::move(p.processed);
    entry->type = p.type;
    entry->width = p.width;
    entry->height = p.height;
    entry->alphaBounds = p.alphaBounds;
    entry->paddedBounds = padded(p.alphaBounds, p.width, p.height);
    entry->mipmap = p.mipmap;

    TextureData* stored = entry.get();
    const QString key = entry->key;
    if (p.small) {
        if (!m_small.insert(key, entry.release(), smallCost(p.width, p.height)))
            return nullptr;
    } else if (isPermanent(p.path.toLower())) {
        m_permanent[key] = std::move(entry);
    } else if (!m_main.insert(key, entry.release(), mainCost(p.width))) {
        return nullptr;
    }
    return stored;
}

TextureData* OrvTextureManager::getImageInfo(const QString& path, std::unique_ptr<TextureData>& owned)
{
    if (TextureData* cached = findTexture(path, true, false, false))
        return cached;
    if (hasFailedTooOften(path))
        return nullptr;
    LoadParams params;
    params.path = path;
    const QImage image = readImage(params);
    if (image.isNull())
        return nullptr;
    owned = std::make_unique<TextureData>();
    owned->key = cacheKey(path, true);
    owned->width = image.width();
    owned->height = image.height();
    owned->alphaBounds = alphaBounds(image);
    owned->paddedBounds = padded(owned->alphaBounds, image.width(), image.height());
    owned->mipmap = true;
    return owned.get();
}

bool OrvTextureManager::hasFailedTooOften(const QString& path) const
{
    const auto it = m_failures.find(path.toLower());
    return it != m_failures.end() && it->second > 1;
}

void OrvTextureManager::recordLoadFailure(const QString& path)
{
    if (path.isEmpty())
        return;
    const auto [it, first] = m_failures.emplace(path.toLower(), 0);
    if (!first)
        ++it->second;
}

GLuint OrvTextureManager::setSingleTexture(const QImage& image, const QString& name)
{
    if (image.isNull() || name.isEmpty())
        return m_singleTexture;
    if (m_singleTexture && name == m_singleTextureName)
        return m_singleTexture;
    if (m_singleTexture)
        glDeleteTextures(1, &m_singleTexture);
    m_singleTextureName = name;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    glGenTextures(1, &m_singleTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_singleTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.constBits());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return m_singleTexture;
}

void OrvTextureManager::renderFilteredCopy(GLTexture& dst, const GLTexture& src, int width, int height,
                                           int filterSize, float filterStep)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dst.name());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!m_context || !m_context->bindTextureFbo(dst.name(), width, height))
        return;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);

    FilterTexShader* shader = ShaderManager::getInstance()->getFilterTexShader();
    float vertices[18];
    float texcoords[12];
    ViewTransform::rectToVertices(0, 0, float(width), float(height), vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, float(width), float(height)), float(width), float(height),
                                   texcoords);
    shader->bind();
    shader->setUniformMatrix4(shader->mvpLocation(), ViewTransform::pixelOrtho(float(width), float(height)));
    shader->setSrcImage(src.name());
    shader->setFilterSize(filterSize);
    shader->setFilterStep(filterStep);
    shader->bindPositions(vertices, 18);
    shader->setInTexcoord(texcoords, 12);
    if (shader->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    shader->release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
