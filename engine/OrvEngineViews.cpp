// The pre-check for canvas views and the accessors of the engine's managers.
#include "OrvEngine.h"

#include "EngineInfo.h"
#include "EngineLogging.h"
#include "EngineServices.h"
#include "IOrvBrushManager.h"
#include "OrvColorSpaceManager.h"

namespace orv::info {

QString createPaintErrorText(int code, int glMajor, int glMinor)
{
    switch (code) {
    case 1: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷系统尚未初始化，请稍后再试！"));
    case 2: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷系统初始化失败，请重启Orvina再试！"));
    case 3: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的OpenGL环境异常，请重启Orvina再试！"));
    case 4:
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。\n请升级显卡驱动后再次尝试！"))
            .arg(glMajor)
            .arg(glMinor);
    default: return {};
    }
}

} // namespace orv::info

bool OrvEngine::canCreatePaintView(CreatePaintErrorInfo* errorInfo)
{
    if (orv::info::startupGLVersion().major == 0)
        checkOpenGLSupport();
    const orv::info::GLVersion gl = orv::info::startupGLVersion();
    const int version = gl.minor + 10 * gl.major;
    if (version < 1 || version > 40)
        return true;
    const QString text = orv::info::createPaintErrorText(4, gl.major, gl.minor);
    qCInfo(lcOrvEngine).noquote() << "canCreatePaintView" << text;
    if (errorInfo) {
        errorInfo->code = 4;
        errorInfo->message = text;
    }
    return false;
}

IOrvBrushManager* IOrvBrushManager::getBrushManager()
{
    const auto& provider = engineServices().brushManager;
    return provider ? provider() : nullptr;
}

OrvColorSpaceManager::~OrvColorSpaceManager() = default;

OrvColorSpaceManager* OrvColorSpaceManager::get()
{
    const auto& provider = engineServices().colorSpaceManager;
    return provider ? provider() : nullptr;
}
