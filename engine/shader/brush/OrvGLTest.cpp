#include "OrvGLTest.h"

#include "AssertsManager.h"
#include "BrushShader2.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "OrvEngine.h"
#include "ShaderSource.h"

#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSet>
#include <algorithm>

namespace {
// The database file whose presence marks a data folder.
const QString kDatabaseFile = QStringLiteral("/db/orvina.db");
constexpr int kBrushNormal = 0;
constexpr int kBrushSmear = 1;

OrvGLTestBrushReader& brushReader()
{
    static OrvGLTestBrushReader reader;
    return reader;
}

// A usable folder becomes the engine's work root before its brushes are read.
bool openDataFolder(const QString& workRoot)
{
    if (workRoot.isEmpty() || !QFileInfo::exists(workRoot + kDatabaseFile))
        return false;
    OrvEngine::setWorkRootPath(workRoot);
    return true;
}

OrvGLTestBrushLists readBrushes(const QString& workRoot)
{
    return brushReader() ? brushReader()(workRoot) : OrvGLTestBrushLists{};
}

const OrvGLTestBrush* findBrush(const OrvGLTestBrushLists& lists, const QString& key)
{
    const std::string k = key.toStdString();
    for (const auto* list : {&lists.presets, &lists.users})
        for (const OrvGLTestBrush& b : *list)
            if (b.brush.name() == k || b.brush.id() == k)
                return &b;
    return nullptr;
}

QString contextSummary(QOpenGLContext* context)
{
    QOpenGLExtraFunctions* f = context->extraFunctions();
    const auto text = [f](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(f->glGetString(name));
        return QString::fromLatin1(s ? s : "");
    };
    const QSurfaceFormat format = context->format();
    return QStringLiteral("OpenGL %1.%2, %3\nGL_VENDOR: %4\nGL_RENDERER: %5\nGL_VERSION: %6\n")
        .arg(format.majorVersion())
        .arg(format.minorVersion())
        .arg(context->isOpenGLES() ? QStringLiteral("GLES") : QStringLiteral("desktop"), text(GL_VENDOR),
             text(GL_RENDERER), text(GL_VERSION));
}

struct HarnessSwitches {
    bool isSmear = false;
    bool fboFetch = false;
    bool needReturn = false;
};

HarnessSwitches decide(const Brush& b, bool smearMode, int extensionMode, const GLCapabilities& caps)
{
    HarnessSwitches s;
    BrushLibrary* library = brushLibrary();
    // Without a brush library every stroke of smear mode smears.
    s.isSmear = library ? library->needSmearRender(smearMode ? kBrushSmear : kBrushNormal, &b, false, true)
                        : smearMode;
    bool blend = brushNeedsShaderBlend(b);
    if (s.isSmear) {
        if (caps.can_use_interlock_ext)
            blend = true;
        else if (smearMode)
            blend = caps.extFetch || caps.armFetch;
        else
            blend = blend || caps.loadStore;
    }
    s.fboFetch = extensionMode == 0 ? false : extensionMode == 1 ? true : blend;
    const bool shapeEffects = (b.useshape() && b.shapecolor()) ||
                              (!s.isSmear && (b.opencolorrand() || b.opencolorpres() || b.rgbassicolscal()));
    const bool textureColour = b.usetex() && b.usetexcolor() && !b.brutexpingpu();
    const int blendType = b.stronglymix() > 0 ? int(b.blendtype()) : 0;
    s.needReturn = b.eraser() || (!s.fboFetch && !s.isSmear) ||
                   (blendType == 0 && !shapeEffects && !textureColour && b.transmit() && !s.isSmear);
    return s;
}
} // namespace

void OrvGLTest::setBrushReader(OrvGLTestBrushReader reader) { brushReader() = std::move(reader); }

QList<QString> OrvGLTest::brushNames(const QString& workRoot, QString& error)
{
    if (!openDataFolder(workRoot)) {
        error = QStringLiteral("找不到笔刷数据库：%1/db/orvina.db").arg(workRoot);
        return {};
    }
    const OrvGLTestBrushLists lists = readBrushes(workRoot);
    QSet<QString> names;
    for (const auto* list : {&lists.presets, &lists.users})
        for (const OrvGLTestBrush& b : *list)
            names.insert(QString::fromStdString(b.brush.name()));
    QList<QString> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    error = sorted.isEmpty() ? QStringLiteral("笔刷数据库中没有笔刷") : QString();
    return sorted;
}

bool OrvGLTest::loadBrushV2Sources(QString& vertexSource, QString& fragmentSource, QString& error)
{
    AssertsManager::getInstance();
    const QByteArray vertex = AssertsManager::readDecrypted(QStringLiteral("shaders/brushV2.vsh"));
    const QByteArray fragment = AssertsManager::readDecrypted(QStringLiteral("shaders/brushV2.fsh"));
    if (vertex.isEmpty() || fragment.isEmpty()) {
        error = QStringLiteral("引擎资源读取失败：brushV2.vsh=%1 bytes, brushV2.fsh=%2 bytes")
                    .arg(vertex.size())
                    .arg(fragment.size());
        return false;
    }
    // The sources share functions through includes of the resource tree;
    // the supplied text must stand on its own.
    vertexSource = QString::fromUtf8(expandShaderIncludes(vertex, readShaderResource));
    fragmentSource = QString::fromUtf8(expandShaderIncludes(fragment, readShaderResource));
    error.clear();
    return true;
}

bool OrvGLTest::initialize(const QString& workRoot, const QString& brushKey, bool smearMode, int lineVer,
                           int image2dType, int extensionMode, const QString& vertexSource,
                           const QString& fragmentSource, QString& report)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        report = QStringLiteral("没有当前 OpenGL 上下文");
        return false;
    }
    probeGLCapabilities(context->extraFunctions());
    if (vertexSource.isEmpty() || fragmentSource.isEmpty()) {
        report = QStringLiteral("VSH 和 FSH 均不能为空");
        return false;
    }
    if (!openDataFolder(workRoot)) {
        report = QStringLiteral("找不到笔刷数据库，请通过 --work-root 指定Orvina数据目录");
        return false;
    }
    const OrvGLTestBrushLists lists = readBrushes(workRoot);
    const OrvGLTestBrush* chosen = findBrush(lists, brushKey);
    if (!chosen) {
        report = QStringLiteral("找不到笔刷：%1").arg(brushKey);
        return false;
    }
    Brush brush = chosen->brush;
    orv::schema::BrushToolState tool = chosen->tool;
    orv::schema::prepareBrushForTool(brush, tool, smearMode ? orv::schema::ToolSmear : orv::schema::ToolBrush);

    const HarnessSwitches s = decide(brush, smearMode, extensionMode, glCapabilities());
    BrushStampRequest request;
    request.smear = s.isSmear;
    request.strokeVersion = lineVer;
    request.needReturn = s.needReturn;
    request.mipmapLevel0 = brush.shapefiltertype() == 0;
    request.calculateOutsideCircle = true;
    request.shaderBlend = s.fboFetch;
    request.imageFormat = image2dType;
    fillBrushStampRequest(request, brush);
    const ShaderVariant variant = BrushShader2::buildVariantPreludes(request);
    request.fragmentDefines = variant.fragmentDefines;
    request.vertexDefines = variant.vertexDefines;

    report = contextSummary(context);
    report += QStringLiteral("笔刷: %1 (%2)\n模式: %3, isSmear=%4, fboFetch=%5, needReturn=%6\n动态键: 0x%7\n"
                             "开始调用 BrushShader2/Shader::init...\n")
                  .arg(QString::fromStdString(brush.name()), QString::fromStdString(brush.id()),
                       smearMode ? QStringLiteral("涂抹") : QStringLiteral("画线"))
                  .arg(int(s.isSmear))
                  .arg(int(s.fboFetch))
                  .arg(int(s.needReturn))
                  .arg(variant.key, 0, 16);
    report += QStringLiteral("lineVer=%1, image2dType=%2, extensionMode=%3\n"
                             "顶点动态宏:\n%4\n片元动态宏:\n%5\n")
                  .arg(lineVer)
                  .arg(image2dType)
                  .arg(extensionMode)
                  .arg(variant.vertexDefines, variant.fragmentDefines);
    const BrushShader2 shader(request, vertexSource.toUtf8(), fragmentSource.toUtf8());
    report += QStringLiteral("link=%1, program=%2\n%3")
                  .arg(int(shader.isLinked()))
                  .arg(shader.programId())
                  .arg(shader.logText());
    return shader.isLinked();
}
