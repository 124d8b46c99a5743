// Versions, user and tuning values of the static API.
#include "OrvEngine.h"

#include "PaintEngine.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 kRenderTimeLimitMs = 8000;

std::atomic<int> g_appVerCode{0};
std::atomic<int> g_logLevel{0};
std::atomic<int> g_drawPathAs{0};
std::atomic<float> g_ddxzFilterDist{0.2f};
std::atomic<int> g_ddxzFilterMs{10};
std::atomic<int> g_drawEventLogTime{100};
std::atomic<float> g_salixLeafDDXZ{0.3f};
std::atomic<float> g_salixLeafSmooth{0.8f};
std::atomic<bool> g_recordRenderTime{false};
std::atomic<qint64> g_recordRenderStart{0};

// The engine-wide texts, set once by the host before engine threads read them.
QMutex g_textMutex;
QString g_appVerName;
QString g_glInfoForDictionary;

QString readText(const QString& text)
{
    QMutexLocker lock(&g_textMutex);
    return text;
}

void writeText(QString& text, const QString& value)
{
    QMutexLocker lock(&g_textMutex);
    text = value;
}

} // namespace

QString OrvEngine::buildTime() { return QStringLiteral("2026-10-18 10:18:41"); }
int OrvEngine::verCode() { return 1; }
QString OrvEngine::verName() { return QStringLiteral("2026.10.18"); }
int OrvEngine::getPaintVer() { return 49; }
bool OrvEngine::projectIsAdministrator() { return false; }

void OrvEngine::setApp(int verCode, const QString& verName)
{
    g_appVerCode = verCode;
    writeText(g_appVerName, verName);
}

int OrvEngine::getAppVerCode() { return g_appVerCode; }
QString OrvEngine::getAppVerName() { return readText(g_appVerName); }

void OrvEngine::setUser(int uid, int level, const QString& nickName, const QString& realName)
{
    PaintEngine* engine = PaintEngine::getInstance();
    engine->uid = uid;
    engine->level = level;
    engine->nickName = nickName;
    engine->realName = realName;
}

void OrvEngine::setLogLevel(int level) { g_logLevel = level; }
bool OrvEngine::isFullLog() { return g_logLevel == 3; }
void OrvEngine::setDrawPathAs(int mode) { g_drawPathAs = mode; }
int OrvEngine::drawPathAs() { return g_drawPathAs; }
void OrvEngine::setDDXZFilterDist(float factor) { g_ddxzFilterDist = factor; }
float OrvEngine::getDDXZFilterDist() { return g_ddxzFilterDist; }
void OrvEngine::setDDXZFilterMs(int ms) { g_ddxzFilterMs = ms; }
int OrvEngine::getDDXZFilterMs() { return g_ddxzFilterMs; }
void OrvEngine::setDrawEventLogTime(int timeMs) { g_drawEventLogTime = timeMs; }
int OrvEngine::getDrawEventLogTime() { return g_drawEventLogTime; }
void OrvEngine::setSalixLeafDDXZ(float value) { g_salixLeafDDXZ = value; }
float OrvEngine::getSalixLeafDDXZ() { return g_salixLeafDDXZ; }
void OrvEngine::setSalixLeafSmooth(float value) { g_salixLeafSmooth = value; }
float OrvEngine::getSalixLeafSmooth() { return g_salixLeafSmooth; }

float OrvEngine::calcDDXZFilterDist(float factor)
{
    float side = 2560.0f;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            side = float(std::max(screen->geometry().width(), screen->geometry().height()));
    }
    return side * 0.1f * factor;
}

void OrvEngine::recordRenderTime(bool on)
{
    g_recordRenderStart = on ? QDateTime::currentMSecsSinceEpoch() : 0;
    g_recordRenderTime = on;
}

bool OrvEngine::getRecordRenderTime()
{
    if (!g_recordRenderTime)
        return false;
    if (QDateTime::currentMSecsSinceEpoch() - g_recordRenderStart > kRenderTimeLimitMs) {
        g_recordRenderTime = false;
        g_recordRenderStart = 0;
    }
    return true;
}

void OrvEngine::setGLInfoForDictionary(const QString& text) { writeText(g_glInfoForDictionary, text); }
QString OrvEngine::getGLInfoForDictionary() { return readText(g_glInfoForDictionary); }
