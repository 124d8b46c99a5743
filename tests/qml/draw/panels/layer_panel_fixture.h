#pragma once

// A real window with the canvas item and a one-layer draft open (the layer
// singleton reaches a real engine view), and one of the draw screen's side
// panels loaded from the program's resources on top of it, driven by
// mouse events on the live window.
#include "manager/layer_view_fixture.h"

#include "component/DraftLayerOrGroupModel.h"
#include "main/qml_test_util.h"
#include "manager/DraftLayerManager.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

namespace layer_panels_test {

constexpr int kWaitMs = 20000;
constexpr int kWindowW = 900;
constexpr int kWindowH = 640;
constexpr int kPanelX = 540;

class PanelTest : public layer_test::LayerViewTest {
protected:
    void SetUp() override
    {
        LayerViewTest::SetUp();
        layer_test::ensureQmlTypes();
        window()->resize(kWindowW, kWindowH);
    }
    void TearDown() override
    {
        orv::app::DraftLayerManager::instance()->clearAllMap();
        LayerViewTest::TearDown();
        recorders.reset();
    }

    // Lets the open draft record its steps (a kept filter is one), as the
    // draft opener does: an undo folder and the step recorders.
    bool enableRecording()
    {
        orv::paths::setWorkRoot(orv::test::workDir() + "/layer-panels");
        FileHelper::deletePath(orv::paths::undoCacheDir());
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("draft");
        bool ok = false;
        onRender([&] {
            PaintContext* context = glView->context;
            if (!context->actionManager || !context->autoSaveManager)
                return;
            context->autoSaveManager->setUndoDataDir(undoDir);
            recorders = std::make_unique<ActionRecorders>(*context->actionManager);
            context->actionManager->nextActionNumber();
            ok = true;
        });
        return ok;
    }

    // The canvas, its draft and the panel over the right part of the window.
    bool openWithPanel(const QByteArray& type)
    {
        if (!showItem() || !openOneLayerDraft())
            return false;
        panel = addQmlItem("import QtQuick\nimport \"qrc:/draw/panels\"\n" + type + " { x: "
                           + QByteArray::number(kPanelX) + "; width: " + QByteArray::number(kWindowW - kPanelX)
                           + "; height: " + QByteArray::number(kWindowH) + " }");
        if (!panel)
            return false;
        panel->setProperty("paintView", QVariant::fromValue<QObject*>(item));
        return true;
    }

    // Every item under root in the visual tree (list delegates and popups
    // are not always QObject children).
    static QList<QQuickItem*> allItems(QQuickItem* root)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* child : root->childItems()) {
            out << child;
            out << allItems(child);
        }
        return out;
    }

    // The visible item of that name under the panel (delegates of an old
    // list may linger until they are deleted).
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        for (QQuickItem* candidate : allItems(under ? under : panel)) {
            if (candidate->objectName() == name && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    QPoint centre(QQuickItem* target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    bool click(QQuickItem* target)
    {
        if (!target || !target->isEnabled())
            return false;
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(target));
        return true;
    }

    // Presses at from, moves in steps to to and releases there.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window(), from + (to - from) * i / steps);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
    }

    // The engine item of the active layer, on the render thread.
    LayerOrGroupItem* activeEngineLayer()
    {
        orv::app::DraftLayerOrGroupModel* model = orv::app::DraftLayerManager::instance()->getActiveLayer();
        return model ? static_cast<LayerOrGroupItem*>(model->getInternalLayerOrGroup()) : nullptr;
    }

    // A patterned opaque block in the active layer.
    bool paintBlock()
    {
        LayerOrGroupItem* target = activeEngineLayer();
        if (!target || !target->layer)
            return false;
        bool ok = false;
        onRender([this, target, &ok] {
            const OrvRect block(8, 8, 56, 56);
            OrvCanvas* canvas = target->layer->getCanvas(false);
            QByteArray pixels(canvas->getDataSize(&block), Qt::Uninitialized);
            for (int i = 0; i < pixels.size(); i += 4) {
                const int v = (i / 4) * 37 % 200;
                pixels[i] = char(40 + v);
                pixels[i + 1] = char(220 - v);
                pixels[i + 2] = char(v / 2);
                pixels[i + 3] = char(255);
            }
            ok = canvas->setRectData(pixels.constData(), pixels.size(), &block);
            canvas->setContentRect(block, true);
            // Written behind the view's back: it composes again on request.
            glView->renderCanvas();
        });
        return ok;
    }

    QByteArray layerBytes(LayerOrGroupItem* target)
    {
        QByteArray out;
        onRender([target, &out] {
            OrvCanvas* canvas = target->layer->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            if (!canvas->getRectData(out.data(), out.size(), nullptr))
                out.clear();
        });
        return out;
    }

    // Keeps what the window shows as a test artifact beside the others.
    void saveShot(const QString& name)
    {
        if (waitForFrame())
            grab().save(QDir::temp().filePath(QStringLiteral("orv-%1.png").arg(name)));
    }

    QQuickItem* panel = nullptr;
    std::unique_ptr<ActionRecorders> recorders;
};

// No warning may name the panels' files.
inline QStringList panelWarnings(const orv::test::WarningLog& log)
{
    QStringList out;
    for (const QString& message : log.messages()) {
        if (message.contains(QStringLiteral("draw/panels")))
            out << message;
    }
    return out;
}

} // namespace layer_panels_test
