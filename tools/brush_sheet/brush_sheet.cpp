// orvina_brush_sheet <output.png>
//
// Draws one stroke of every built-in brush, its pressure rising from nothing
// to full along the stroke, and writes them with the brush names as one PNG
// sheet. Exits with 1 when a brush leaves its row empty or the sheet cannot
// be written.
#include "BrushWraper.h"
#include "BuiltinBrushes.h"
#include "CorePaintContext.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "OrvTextureManager.h"

#include "BrushModel.pb.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kStrokeW = 760;
constexpr int kStrokeH = 110;
constexpr int kLabelW = 240;
constexpr int kColumns = 2;

// The paint context of this program: its thread is the render thread.
class SheetPaintContext : public CorePaintContext {
public:
    bool isGLThread() const override { return true; }
    LayerOrGroupItem* getActiveItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

// What the stroke renderer asks of the brush library: only image paths.
class SheetBrushLibrary : public BrushLibrary {
public:
    BrushWraper* getFirstBrushOfType(int) override { return nullptr; }
    Brush* brushOf(BrushWraper* w) override { return w ? w->brush : nullptr; }
    void setToolType(BrushWraper*, int) override {}
    BrushWraper* newScratchWrapper() override { return nullptr; }
    void resetScratchWrapper(BrushWraper*, int, Brush*, BrushWraper*) override {}
    void setDualWrapper(BrushWraper*, BrushWraper*) override {}
    void setStrokeWrapper(BrushWraper*, BrushWraper*) override {}
    bool needSmearRender(int, const Brush*, bool, bool) override { return false; }
    std::string brushTexturePath(const Brush* b) override { return builtinBrushTexturePath(*b).toStdString(); }
    std::string brushMaskTexturePath(const Brush* b) override { return builtinBrushShapePath(*b).toStdString(); }
};

// A gentle S from left to right; pressure (percent) rises along it.
void fillRampStroke(OrvPath& path)
{
    constexpr int kPoints = 200;
    const float margin = 50, span = kStrokeW - 2 * margin, mid = kStrokeH / 2.0f;
    path.seed(7, false, 38);
    path.setStartPoint(margin, mid, 1, 0, 1, 0, -1.0f);
    for (int i = 1; i <= kPoints; ++i) {
        const float t = float(i) / kPoints;
        const float y = mid + float(std::sin(t * 2 * 3.14159265)) * kStrokeH * 0.22f;
        path.addPoint(margin + span * t, y, 0, 0, 1 + 99 * t, 0, -1.0f);
    }
}

// The stroke of one brush as an image; empty pixels stay transparent.
QImage drawBrush(OrvCanvas& canvas, Brush brush)
{
    // Erasers show the shape they would take out.
    brush.set_eraser(false);
    canvas.clear();
    OrvPath path;
    fillRampStroke(path);
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    args.lineVersion = 38;
    canvas.drawStroke(args, {});
    QImage image(kStrokeW, kStrokeH, QImage::Format_RGBA8888_Premultiplied);
    if (!canvas.getRectData(image.bits(), image.sizeInBytes(), nullptr))
        return {};
    return image.mirrored(false, true);
}

bool hasPaint(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[4 * x + 3] > 8)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    QTemporaryDir workRoot;
    orv::paths::setWorkRootPath(workRoot.path());

    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(4, 1);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext gl;
    gl.setFormat(format);
    if (!gl.create() || !gl.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context\n");
        return 1;
    }
    QOpenGLVertexArrayObject vao;
    vao.create();
    vao.bind();
    probeGLCapabilities(gl.extraFunctions());

    SheetBrushLibrary library;
    engineServices().brushLibrary = [&library] { return static_cast<BrushLibrary*>(&library); };
    const std::vector<BuiltinBrush> brushes = readBuiltinBrushes();
    if (brushes.empty()) {
        std::fprintf(stderr, "no built-in brushes\n");
        return 1;
    }

    int failures = 0;
    const int rows = int((brushes.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * (kLabelW + kStrokeW), rows * kStrokeH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    {
        SheetPaintContext context;
        OrvTextureManager textures;
        textures.setContext(&context);
        context.textureManager = &textures;
        OrvCanvas canvas(&context);
        if (!canvas.resize(kStrokeW, kStrokeH, RGBA8)) {
            std::fprintf(stderr, "no canvas\n");
            return 1;
        }
        QPainter painter(&sheet);
        for (size_t i = 0; i < brushes.size(); ++i) {
            const int col = int(i) / rows, row = int(i) % rows;
            const QPoint origin(col * (kLabelW + kStrokeW), row * kStrokeH);
            const QImage stroke = drawBrush(canvas, *brushes[i].record);
            if (!hasPaint(stroke)) {
                ++failures;
                std::fprintf(stderr, "brush draws nothing: %s\n", brushes[i].record->name().c_str());
            }
            painter.setPen(QColor(0xdd, 0xdd, 0xdd));
            painter.drawLine(origin.x(), origin.y() + kStrokeH - 1, origin.x() + kLabelW + kStrokeW,
                             origin.y() + kStrokeH - 1);
            painter.setPen(Qt::black);
            painter.drawText(QRect(origin.x() + 8, origin.y(), kLabelW - 16, kStrokeH),
                             Qt::AlignVCenter | Qt::TextWordWrap,
                             QStringLiteral("%1\n%2").arg(brushes[i].packageName, QString::fromStdString(brushes[i].record->name())));
            painter.drawImage(origin + QPoint(kLabelW, 0), stroke);
        }
        painter.end();
    }
    if (!sheet.save(QFile::decodeName(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%d brushes drawn to %s\n", int(brushes.size()), argv[1]);
    return failures == 0 ? 0 : 1;
}
