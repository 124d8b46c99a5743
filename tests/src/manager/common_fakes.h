#pragma once

// The engine's brush library reduced to its colour state, installed as the
// engine's brush manager for the length of a test.
#include "EngineServices.h"
#include "IOrvBrushManager.h"

#include <functional>

namespace orv::app {

// Clears the colour state a test left in the process-wide manager.
struct PaintCommonManagerTestAccess {
    static void reset(class PaintCommonManager& m);
};

} // namespace orv::app

namespace common_test {

class FakeBrushManager : public IOrvBrushManager {
public:
    uint32_t fore = 0xFF112233u;
    uint32_t back = 0xFFFFFFFFu;
    bool useFore = true;
    int setColorCalls = 0;
    int setUseForeCalls = 0;

    IOrvBrush* getCurrentBrush() override { return nullptr; }
    void setCurrentBrush(IOrvBrush*) override {}
    uint32_t getColor(bool isFore) override { return isFore ? fore : back; }
    void setColor(bool isFore, uint32_t argb) override
    {
        ++setColorCalls;
        (isFore ? fore : back) = argb;
    }
    bool getUseForeColor() override { return useFore; }
    void setUseForeColor(bool use) override
    {
        if (use == useFore)
            return;
        ++setUseForeCalls;
        useFore = use;
    }
    QList<IOrvBrushPackage*> getPackageList() override { return {}; }
    QList<IOrvBrushPackage*> getPackageListByType(int) override { return {}; }
    QList<IOrvBrush*> getBrushes(QStringList, int) override { return {}; }
    IOrvBrush* getBrushById(QString, int) override { return nullptr; }
    IOrvBrushPackage* getBrushPackageById(QString) override { return nullptr; }
    IOrvBrushPackage* getBrushPackageOfBrush(QString) override { return nullptr; }
    IOrvBrushPackage* createNewPkg(QString, bool) override { return nullptr; }
    IOrvBrush* createNewBrush(IOrvBrush*, IOrvBrushPackage*, QString, QString, bool) override { return nullptr; }
    bool deletePkg(QList<IOrvBrushPackage*>) override { return false; }
    bool deleteBrushes(QList<IOrvBrush*>) override { return false; }
    bool moveBrush(IOrvBrush*, IOrvBrush*, bool, QList<IOrvBrush*>) override { return false; }
    bool moveBrush(IOrvBrush*, IOrvBrushPackage*) override { return false; }
    bool moveBrushPkg(IOrvBrushPackage*, IOrvBrushPackage*) override { return false; }
    bool exportBrushes(QList<IOrvBrush*>, QString) override { return false; }
    bool isVidavOdevArivuFile(QString) override { return false; }
    bool importBrushes(QString, IOrvBrushPackage*, QList<QPair<QString, QString>>&, QList<QString>&) override
    {
        return false;
    }
    QList<OrvPresetImage*> getPresetShape(int, int) override { return {}; }
    QList<OrvPresetImage*> getPresetTexture(int, int) override { return {}; }
    QImage readImage(QString, int, int) override { return {}; }
    bool importMarketBrushes(QString, IOrvBrushPackage*, QList<QPair<QString, QString>>&, QList<QString>&) override
    {
        return false;
    }
};

// Installs a brush manager as the engine's for its lifetime.
class ScopedBrushManager {
public:
    explicit ScopedBrushManager(IOrvBrushManager* manager) : m_saved(engineServices().brushManager)
    {
        engineServices().brushManager = [manager] { return manager; };
    }
    ~ScopedBrushManager() { engineServices().brushManager = m_saved; }

private:
    std::function<IOrvBrushManager*()> m_saved;
};

} // namespace common_test
