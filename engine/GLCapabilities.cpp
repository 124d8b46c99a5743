#include "GLCapabilities.h"

#include "EngineLogging.h"

#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_4_5_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kCanvasSideCap = 6000;
constexpr int kMaxExtensionCount = 10000;

bool hasWord(const QString& text, const QString& word)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

QString extensionCountErrorText(uint32_t error)
{
    switch (error) {
    case 1280: return QStringLiteral("GL_NUM_EXTENSIONS 不支持（版本<3.0?）");
    case 1281: return QStringLiteral("参数指针无效");
    case 1282: return QStringLiteral("无有效 Context 或未绑定");
    default: return QStringLiteral("未知gl错误");
    }
}

void applyExtensions(GLCapabilities& caps, const QStringList& extensions)
{
    struct Flag {
        const char* name;
        bool GLCapabilities::*field;
    };
    static const Flag flags[] = {
        {"GL_ARB_shader_image_load_store", &GLCapabilities::loadStore},
        {"GL_ARB_fragment_shader_interlock", &GLCapabilities::arbLock},
        {"GL_NV_fragment_shader_interlock", &GLCapabilities::nvLock},
        {"GL_EXT_shader_framebuffer_fetch", &GLCapabilities::extFetch},
        {"GL_ARM_shader_framebuffer_fetch", &GLCapabilities::armFetch},
        {"GLX_EXT_colorspace", &GLCapabilities::colorspace},
        {"GL_ARB_copy_image", &GLCapabilities::copyImage},
    };
    for (const QString& ext : extensions) {
        for (const Flag& flag : flags) {
            if (ext == QLatin1String(flag.name))
                caps.*flag.field = true;
        }
    }
}

// Applies the extension count, logging it; false when it could not be read.
bool applyExtensionCount(GLCapabilities& caps, const GLFacts& facts)
{
    caps.checkGLError = facts.extensionCountError;
    if (caps.checkGLError != 0) {
        qCInfo(lcOrvEngine).noquote() << "opengl extra count" << facts.extensionCount << "error"
                                      << caps.checkGLError << extensionCountErrorText(caps.checkGLError);
        return false;
    }
    qCInfo(lcOrvEngine).nospace() << "opengl extra count=" << facts.extensionCount;
    return true;
}

// The canvas side the texture limit allows; a driver that gave no limit
// keeps the default rather than allowing no canvas at all.
int canvasSideFor(int maxTextureSize)
{
    if (maxTextureSize > 0)
        return std::min(maxTextureSize, kCanvasSideCap);
    qCWarning(lcOrvEngine) << "GL_MAX_TEXTURE_SIZE not answered" << maxTextureSize << "keeping" << kCanvasSideCap;
    return kCanvasSideCap;
}

} // namespace

bool decideDrawCallUseGlFinish(const DrawSyncFacts& facts)
{
    if (facts.extFetch || facts.armFetch)
        return false;
    if (!facts.loadStore)
        return true;
    if (facts.interlock)
        return false;
    return facts.preferRegionBarrier ? !facts.memoryBarrierByRegion : !facts.memoryBarrier;
}

DrawSyncFacts drawSyncFactsOf(const GLCapabilities& caps)
{
    DrawSyncFacts facts;
    facts.extFetch = caps.extFetch;
    facts.armFetch = caps.armFetch;
    facts.loadStore = caps.loadStore;
    facts.interlock = caps.can_use_interlock_ext;
    facts.preferRegionBarrier = caps.isAMD;
    facts.memoryBarrier = caps.supportMemoryBarrier;
    facts.memoryBarrierByRegion = caps.supportMemoryBarrierByRegion;
    return facts;
}

GLCapabilities& glCapabilities()
{
    static GLCapabilities caps;
    return caps;
}

bool isAmdDevice(const QString& renderer, const QString& vendor)
{
    // Whole words, so that "Corporation" does not count as "ATI".
    return hasWord(renderer, QStringLiteral("AMD")) || hasWord(renderer, QStringLiteral("Radeon"))
        || hasWord(vendor, QStringLiteral("ATI")) || hasWord(vendor, QStringLiteral("AMD"));
}

bool zeroesNewTextures(const QString& renderer)
{
    // llvmpipe allocates every texture's storage and fills it with zeros.
    return renderer.startsWith(QLatin1String("llvmpipe"));
}

void applyGLFacts(GLCapabilities& caps, const GLFacts& facts)
{
    caps.probed = true;
    caps.major = facts.major;
    caps.minor = facts.minor;
    caps.gles = facts.gles;
    caps.glthrd = facts.threadedGL;
    caps.renderer = facts.renderer;
    caps.isAMD = isAmdDevice(facts.renderer, facts.vendor);
    if (!applyExtensionCount(caps, facts))
        caps.probed = false;
    if (facts.extensionCount <= kMaxExtensionCount)
        applyExtensions(caps, facts.extensions);
    caps.can_use_interlock_ext =
        caps.loadStore && (caps.arbLock || caps.nvLock) && 10 * caps.major + caps.minor >= 46;
    caps.supportMemoryBarrier = facts.hasMemoryBarrier;
    caps.supportMemoryBarrierByRegion = facts.hasMemoryBarrierByRegion;
    caps.drawCallUseGlFinish = decideDrawCallUseGlFinish(drawSyncFactsOf(caps));
    caps.NORMAL_CANVAS_MAX_SIZE = canvasSideFor(facts.maxTextureSize);
    caps.maxVertexTextureUnits = facts.maxVertexTextureUnits;
    qCInfo(lcOrvEngine) << "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS" << caps.maxVertexTextureUnits;
    caps.vertexTextureSupported = caps.maxVertexTextureUnits > 0;
    caps.newTexturesZeroed = zeroesNewTextures(facts.renderer);
    // Core in desktop 4.3 and ES 3.2 under the name the extension gives it.
    const int version = 10 * caps.major + caps.minor;
    if (version >= (caps.gles ? 32 : 43))
        caps.copyImage = true;
}

GLFacts readGLFacts(QOpenGLExtraFunctions* f)
{
    GLFacts facts;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    Q_ASSERT_X(ctx, "readGLFacts", "needs a current OpenGL context");
    f->glGetIntegerv(GL_MAJOR_VERSION, &facts.major);
    f->glGetIntegerv(GL_MINOR_VERSION, &facts.minor);
    facts.gles = ctx && ctx->isOpenGLES();
    facts.threadedGL = QOpenGLContext::supportsThreadedOpenGL();
    facts.renderer = QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_RENDERER)));
    facts.vendor = QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_VENDOR)));

    f->glGetError();
    GLint count = 0;
    f->glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    facts.extensionCountError = f->glGetError();
    facts.extensionCount = count;
    if (count <= kMaxExtensionCount) {
        for (GLint i = 0; i < count; ++i)
            facts.extensions << QString::fromLatin1(
                reinterpret_cast<const char*>(f->glGetStringi(GL_EXTENSIONS, GLuint(i))));
    }

    if (ctx) {
        facts.hasMemoryBarrier = ctx->getProcAddress("glMemoryBarrier") != nullptr;
        facts.hasMemoryBarrierByRegion = ctx->getProcAddress("glMemoryBarrierByRegion") != nullptr;
    }
    f->glGetError();
    GLint maxTexture = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // A rejected query may leave anything in the answer: 0 means unknown.
    facts.maxTextureSize = f->glGetError() == GL_NO_ERROR ? maxTexture : 0;
    GLint units = 0;
    f->glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &units);
    facts.maxVertexTextureUnits = units;
    return facts;
}

void probeGLCapabilities(QOpenGLExtraFunctions* f)
{
    GLCapabilities& caps = glCapabilities();
    if (caps.probed)
        return;
    applyGLFacts(caps, readGLFacts(f));
}

int32_t readDrawTypeMarker(const QString& folder)
{
    for (int type = 1; type <= 3; ++type) {
        const QString base = folder + QStringLiteral("/pc_draw_type_%1").arg(type);
        if (QFileInfo::exists(base) || QFileInfo::exists(base + QStringLiteral(".txt")))
            return type;
    }
    return 0;
}

QString buildGLDeviceReport(const GLCapabilities& c, const DeviceMemoryFigures& memory)
{
    auto b = [](bool v) { return QString::number(v ? 1 : 0); };
    QString r;
    r += QStringLiteral("opengl %1\n").arg(c.renderer);
    r += QStringLiteral("opengl checkGLError=%1\n").arg(QString::number(c.checkGLError, 16));
    r += QStringLiteral("opengl major=%1 minor=%2 gles=%3 glthrd=%4\n")
             .arg(c.major).arg(c.minor).arg(b(c.gles), b(c.glthrd));
    r += QStringLiteral("opengl gpu=%1 shared=%2\n")
             .arg(memory.maxDedicatedVideoMemory).arg(memory.maxSharedSystemMemory);
    r += QStringLiteral("opengl extFetch=%1 armFetch=%2\n").arg(b(c.extFetch), b(c.armFetch));
    r += QStringLiteral("opengl loadStore=%1 arbLock =%2 nvLock=%3\n")
             .arg(b(c.loadStore), b(c.arbLock), b(c.nvLock));
    r += QStringLiteral("opengl can_use_interlock_ext=%1\n").arg(b(c.can_use_interlock_ext));
    r += QStringLiteral("opengl supportMemoryBarrier %1\n").arg(b(c.supportMemoryBarrier));
    r += QStringLiteral("opengl supportMemoryBarrierByRegion %1\n").arg(b(c.supportMemoryBarrierByRegion));
    r += QStringLiteral("opengl drawCallUseGlFinish %1\n").arg(b(c.drawCallUseGlFinish));
    r += QStringLiteral("opengl colorspace=%1\n").arg(b(c.colorspace));
    r += QStringLiteral("opengl DEDICATED_VIDMEM_NVX=%1\n").arg(c.DEDICATED_VIDMEM_NVX);
    r += QStringLiteral("opengl TOTAL_AVAILABLE_MEMORY_NVX=%1\n").arg(c.TOTAL_AVAILABLE_MEMORY_NVX);
    r += QStringLiteral("opengl CURRENT_AVAILABLE_VIDMEM_NVX=%1\n").arg(c.CURRENT_AVAILABLE_VIDMEM_NVX);
    r += QStringLiteral("opengl NORMAL_CANVAS_MAX_SIZE=%1\n").arg(c.NORMAL_CANVAS_MAX_SIZE);
    r += QStringLiteral("opengl pc_draw_type=%1\n").arg(c.pc_draw_type);
    return r;
}
