#pragma once

// A draft opened on a view the host drives through the interface, as a
// draft opener leaves it: a fresh undo folder, the canvas sized, its layers
// made on key 0, the view transform fitted and the view loaded and ready.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "paint_host_item.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace orv::test {

struct InterfaceDraft {
    QString workFolder; // below the tests' work folder; emptied of undo data
    QString undoName;   // the draft's undo folder
    int width = 0;
    int height = 0;
    // Made in order, each active once made: the last stays active.
    QStringList layers;
    bool withMask = false;
    // Render thread: a fresh layer's pixels and content rect; unset, the
    // layers stay empty.
    std::function<void(LayerOrGroupItem*, const QString& id)> paintLayer;
    // Lent to the view as the open draft when set.
    DraftEntity* draft = nullptr;
    // The view's tool; negative leaves the view's own.
    int toolId = -1;
    // Render thread: before the canvas is sized, and last in the same job.
    std::function<void(PaintContext*)> before;
    std::function<void()> after;
    // Waits for the IO thread afterwards.
    bool drainIo = true;
};

class PaintDraftTest : public PaintInterfaceTest {
protected:
    // In SetUp: the window shown and the view made for callback. True once
    // the view runs.
    bool startDraftView(OrvPaintCallback* callback)
    {
        QuickTest::SetUp();
        if (!startView(callback))
            return false;
        view = static_cast<OrvPaintView*>(paint);
        return true;
    }
    void TearDown() override
    {
        stopView();
        view = nullptr;
        QuickTest::TearDown();
    }

    // Once startView() succeeded.
    void openInterfaceDraft(const InterfaceDraft& d)
    {
        orv::paths::setWorkRoot(orv::test::workDir() + "/" + d.workFolder);
        FileHelper::deletePath(orv::paths::undoCacheDir());
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath(d.undoName);
        OrvGLView* gl = glView;
        ASSERT_TRUE(onRender([&] {
            PaintContext* c = gl->context;
            c->autoSaveManager->setUndoDataDir(undoDir);
            c->actionManager->nextActionNumber();
            if (d.before)
                d.before(c);
            ASSERT_TRUE(gl->setCanvasTargetsSize(d.width, d.height));
            gl->addRenderAssist(0, QStringLiteral("canvas"), 0);
            for (const QString& id : d.layers) {
                NewLayerParams p;
                p.id = id;
                p.withMask = d.withMask;
                LayerOrGroupItem* item = c->layerManager->createLayer(p);
                ASSERT_NE(item, nullptr) << id.toStdString();
                if (d.paintLayer)
                    d.paintLayer(item, id);
                c->layerManager->setActiveItem(0, item);
            }
            c->viewTransform->init(float(d.width), float(d.height), float(gl->glWidth), float(gl->glHeight), 0, 0);
            if (d.draft) {
                c->draft = d.draft;
                gl->openDraftData = &d.draft->autoDrawData;
            }
            if (d.toolId >= 0)
                gl->currentToolId = d.toolId;
            gl->draftLoaded = true;
            gl->draftReady = true;
            if (d.after)
                d.after();
        }));
        if (d.drainIo)
            drainIo();
    }

    OrvPaintView* view = nullptr;
};

} // namespace orv::test
