#pragma once

// The engine's real brush library on a temporary work root (the engine
// tests' shared fixture), with the program's brush singleton emptied around
// each test.
#include "brush_manager_test_support.h"

#include "component/BrushModel.h"
#include "component/BrushPackage.h"
#include "manager/BrushStoreManager.h"

#include <QCoreApplication>
#include <QEvent>

namespace orv::test::brushmodel {

using AppBrushes = orv::app::BrushManager;
using orv::app::BrushModel;
using orv::app::BrushPackage;

class BrushModelTest : public orv::test::brushmgr::BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        writeStandardLibrary();
        start();
        app = AppBrushes::instance();
        app->clearAllMap();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override
    {
        app->clearAllMap();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BrushManagerTest::TearDown();
    }

    // A brush of the standard library, as the pen tool sees it.
    IOrvBrush* engineBrush(const QString& id) { return manager->getBrushById(id, 1); }

    AppBrushes* app = nullptr;
};

} // namespace orv::test::brushmodel
