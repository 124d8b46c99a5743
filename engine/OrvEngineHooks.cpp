// Shutdown, out-of-memory hand-off, the shader crash flag and report.
#include "OrvEngine.h"

#include "EngineLogging.h"
#include "EngineServices.h"
#include "PaintEngine.h"
#include "PendingBrushShader.h"
#include "platform/aes_cipher.h"
#include "platform/engine_keys.h"

#include <QMutex>

QByteArray pendingVertexSource;
QByteArray pendingFragmentSource;
bool pendingBeforeDraw = false;

namespace {

constexpr int kExitWaitMs = 2000;
const QString kShaderPreInitKey = QStringLiteral("shader_pre_init");

struct HostCallbacks {
    QMutex mutex;
    std::function<void()> suspend;
    std::function<void()> restore;
    std::function<void(int, int, const QString&)> upload;
};

HostCallbacks& hostCallbacks()
{
    static HostCallbacks callbacks;
    return callbacks;
}

template <class Fn>
Fn copyCallback(Fn HostCallbacks::*member)
{
    HostCallbacks& c = hostCallbacks();
    QMutexLocker lock(&c.mutex);
    return c.*member;
}

KeyValueStore* keyValueStore()
{
    const auto& store = engineServices().keyValueStore;
    return store ? store() : nullptr;
}

} // namespace

void OrvEngine::exitEngine()
{
    const bool finished = PaintEngine::getInstance()->stopGlobalIoThread(kExitWaitMs);
    qCInfo(lcOrvEngine) << "OrvEngine::exitEngine" << finished;
}

void OrvEngine::setCloseNewHandlerCallback(std::function<void()> suspend, std::function<void()> restore)
{
    HostCallbacks& c = hostCallbacks();
    QMutexLocker lock(&c.mutex);
    c.suspend = std::move(suspend);
    c.restore = std::move(restore);
}

void OrvEngine::closeNewHandlerOnce()
{
    if (auto suspend = copyCallback(&HostCallbacks::suspend))
        suspend();
}

void OrvEngine::resetNewHandler()
{
    if (auto restore = copyCallback(&HostCallbacks::restore))
        restore();
}

bool OrvEngine::shaderCrashLastRun()
{
    KeyValueStore* kv = keyValueStore();
    const bool crashed = kv && kv->getKeyValue(kShaderPreInitKey) == QLatin1String("pre");
    qCInfo(lcOrvEngine).nospace() << "shaderCrashLastRun=" << crashed;
    return crashed;
}

void OrvEngine::clearShaderCrashFlag()
{
    if (KeyValueStore* kv = keyValueStore())
        kv->setKeyValue(kShaderPreInitKey, QStringLiteral("clear"));
    qCInfo(lcOrvEngine) << "clearShaderCrashFlag=";
}

QString OrvEngine::getBrushShader2CrashInfo()
{
    const QByteArray vertex = pendingVertexSource;
    const QByteArray fragment = pendingFragmentSource;
    if (vertex.isEmpty() && fragment.isEmpty())
        return QStringLiteral("[glCrash] no pending\n");
    const auto cipher = orv::platform::AesCipher::fromPassPhrase(orv::platform::EngineKeys::crashReportPassPhrase());
    return QStringLiteral("[glCrash] beforeDraw=%1\n").arg(pendingBeforeDraw ? 1 : 0)
        + QStringLiteral("[glCrash] v=") + QString::fromLatin1(cipher.encrypt(vertex).toBase64())
        + QStringLiteral("\n[glCrash] f=") + QString::fromLatin1(cipher.encrypt(fragment).toBase64())
        + QStringLiteral("\n");
}

void OrvEngine::setUploadBussinessLogCallback(std::function<void(int, int, const QString&)>& callback)
{
    HostCallbacks& c = hostCallbacks();
    QMutexLocker lock(&c.mutex);
    c.upload = callback;
}

void OrvEngine::uploadBussinessLog(int type, int level, const QString& text)
{
    if (auto upload = copyCallback(&HostCallbacks::upload))
        upload(type, level, text);
}
