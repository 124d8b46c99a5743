#include "manager/ColorSpaceManager.h"
#include "manager/GuiThreadObject.h"

#include "OrvColorSpaceManager.h"

namespace orv::app {

namespace {

// The engine's manager at the moment of the call; null without colour
// management.
OrvColorSpaceManager* engineManager() { return OrvColorSpaceManager::get(); }

} // namespace

ColorSpaceManager* ColorSpaceManager::instance()
{
    // The engine may ask first, from one of its own threads; the object
    // still belongs to the GUI thread.
    static ColorSpaceManager* const manager = onGuiThread(new ColorSpaceManager());
    return manager;
}

bool ColorSpaceManager::isSupportWideGamut()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isSupportWideGamut();
}

bool ColorSpaceManager::isSupportColorSpace()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isSupportColorSpace();
}

bool ColorSpaceManager::isSupportCmykColorModel()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isSupportCmykColorModel();
}

bool ColorSpaceManager::checkCurrentIsDisplayP3ColorSpace()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isCurrentDisplayP3();
}

bool ColorSpaceManager::checkCurrentIsSRGBColorSpace()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isCurrentSrgb();
}

bool ColorSpaceManager::checkCurrentIsCMYKColorSpace()
{
    OrvColorSpaceManager* m = engineManager();
    return m && m->isCurrentCmyk();
}

QString ColorSpaceManager::getDefaultIccName()
{
    OrvColorSpaceManager* m = engineManager();
    return m ? m->getDefaultIccName() : QStringLiteral("sRGB_IEC61966-2-1");
}

QString ColorSpaceManager::getColorSpaceShort(QString colorSpace)
{
    OrvColorSpaceManager* m = engineManager();
    return m ? m->getColorSpaceShort(colorSpace) : colorSpace;
}

} // namespace orv::app
