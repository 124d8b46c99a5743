#pragma once

#include "OrvEngineGlobal.h"
#include "OrvSurfaceProfile.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class BackGroundParams;
class OrvRender;
class QWindow;

// Why OrvPaint::create or OrvEngine::canCreatePaintView refused; the caller
// owns it.
struct CreatePaintErrorInfo {
    // 0 success; 1 brush system not initialised yet; 2 brush system failed
    // to initialise; 3 no current OpenGL context; 4 OpenGL version too old.
    int32_t code = 0;
    QString message; // for the user, with codes 1 to 4; left as it was with 0
};

// The engine library's static API: settings the host pushes in, paths,
// versions, limits and device facts it reads, and the shutdown and failure
// hooks. Setters are called from the host's GUI thread; engine threads read.
class ORV_ENGINE_EXPORT OrvEngine {
public:
    OrvEngine() = delete;

    // Versions.
    static QString buildTime();
    static int verCode();
    static QString verName();
    static int getPaintVer();
    static void setApp(int verCode, const QString& verName);
    static int getAppVerCode();
    static QString getAppVerName();
    static bool projectIsAdministrator();

    // User, logging and tuning values.
    static void setUser(int uid, int level, const QString& nickName, const QString& realName);
    static void setLogLevel(int level);
    static bool isFullLog();
    static void setDrawPathAs(int mode);
    static int drawPathAs();
    static void setDDXZFilterDist(float factor);
    static float getDDXZFilterDist();
    static void setDDXZFilterMs(int ms);
    static int getDDXZFilterMs();
    static float calcDDXZFilterDist(float factor);
    static void setDrawEventLogTime(int timeMs);
    static int getDrawEventLogTime();
    static void setSalixLeafDDXZ(float value);
    static float getSalixLeafDDXZ();
    static void setSalixLeafSmooth(float value);
    static float getSalixLeafSmooth();
    static void recordRenderTime(bool on);
    static bool getRecordRenderTime();
    static void setGLInfoForDictionary(const QString& text);
    static QString getGLInfoForDictionary();

    // Paths below the work root, absolute and without a trailing separator.
    static QString getWorkRootPath();
    static void setWorkRootPath(const QString& path);
    static QString getDraftsDirPath();
    static QString getTmpDirPath();
    static QString getDmpFilesPath();
    static QString genNewTmpFilePath();
    static qint64 getOrvinaDiskBytes();
    static qint64 getUndoRedoCacheBytes();
    static void clarUndoRedoCacheBytes();

    // Canvas limits and the layer budget.
    static int getMinCanvasWidth();
    static int getMaxCanvasHeight();
    static int calcMaxLayerCount(int w, int h);

    // Files.
    static bool zip(QString targetZipPath, QList<QString> srcFiles, QList<QString> namesInZip,
                    bool preserveFileTimestamp);
    static bool unzipFile(const QString& zipPath, const QString& targetDir);

    // Colours, papers, display.
    static QList<unsigned int> extractColorsFromImage(QString path, int count);
    static QList<BackGroundParams*> getBackgroundPapers();
    static float dp2px(int dp);
    static OrvSurfaceProfileUpdateResult refreshDisplaySurface(QWindow* window);
    static void setColorSpaceManagerState(QWindow* window);

    // Device, GL and runtime information.
    static bool checkOpenGLSupport();
    // False, with code 4 in errorInfo, when the OpenGL version read at
    // start-up is 4.0 or older; a version never read counts as new enough.
    static bool canCreatePaintView(CreatePaintErrorInfo* errorInfo);
    static QString getBaseDeviceInfo();
    static QString getDeviceInfo();
    static QString getRuntimeSystemInfo();
    static bool getMemAvailPhys(quint64* total, quint64* avail);
    // A node that probes and logs the device's OpenGL facts once it is set
    // up; null without a current OpenGL context. The host owns it.
    static OrvRender* createRenderFroDeviceInfo();
    static void printMemLog();

    // Shutdown and failure hooks.
    static void exitEngine();
    static void setCloseNewHandlerCallback(std::function<void()> suspend, std::function<void()> restore);
    static void closeNewHandlerOnce();
    static void resetNewHandler();
    static bool shaderCrashLastRun();
    static void clearShaderCrashFlag();
    static QString getBrushShader2CrashInfo();
    static void setUploadBussinessLogCallback(std::function<void(int, int, const QString&)>& callback);
    static void uploadBussinessLog(int type, int level, const QString& text);
};
