// Inside the web runtime: the process-wide state and one view's host.
#pragma once

#include "livicore.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

namespace livicore {
class ViewHost;
}

struct livicore_view_ {
    livicore::ViewHost* host = nullptr;
};

namespace livicore {

struct ViewCallbacks {
    mbPaintBitUpdatedCallback paint = nullptr;
    void* paintParam = nullptr;
    mbTitleChangedCallback title = nullptr;
    void* titleParam = nullptr;
    mbURLChangedCallback url = nullptr;
    void* urlParam = nullptr;
    mbLoadingFinishCallback loadingFinish = nullptr;
    void* loadingFinishParam = nullptr;
    mbConsoleCallback console = nullptr;
    void* consoleParam = nullptr;
    mbLoadUrlBeginCallback loadUrlBegin = nullptr;
    void* loadUrlBeginParam = nullptr;
    mbDidCreateScriptContextCallback scriptContext = nullptr;
    void* scriptContextParam = nullptr;
    mbJsQueryCallback jsQuery = nullptr;
    void* jsQueryParam = nullptr;
    qsv_navigation_callback navigation = nullptr;
    qsv_load_started_callback loadStarted = nullptr;
    qsv_progress_callback progress = nullptr;
    qsv_close_requested_callback closeRequested = nullptr;
};

class Runtime {
public:
    static Runtime& instance();
    static bool onGuiThread();

    void start();
    mbWebView createView();
    void destroyView(mbWebView view);
    ViewHost* host(mbWebView view) const;

    QQmlEngine* engine();
    QQmlComponent* viewComponent();
    // One engine profile per storage: a memory id or a local-storage folder.
    QObject* profileFor(const QString& localStoragePath);
    void clearCaches(qsv_clear_cache_callback done, void* context);
    void ensureShutdownHook();

    const QByteArray& queryTag() const { return m_queryTag; }

    mbJsValue nextValueId() { return m_nextValueId++; }
    void storeScriptText(mbJsValue value, QByteArray text);
    void dropScriptText(mbJsValue value);
    const char* scriptText(mbJsValue value) const;

private:
    void shutdown();

    QObject* m_root = nullptr;
    QQmlEngine* m_engine = nullptr;
    QQmlComponent* m_component = nullptr;
    QHash<QString, QObject*> m_profiles;
    QHash<mbWebView, ViewHost*> m_views;
    QHash<mbJsValue, QByteArray> m_scriptTexts;
    mbJsValue m_nextValueId = 1;
    QByteArray m_queryTag;
    bool m_shutdownHooked = false;
};

class ViewHost : public QObject {
    Q_OBJECT
public:
    ViewHost();
    ~ViewHost() override;

    mbWebView handle() const { return m_handle; }
    void detach();
    ViewCallbacks& callbacks() { return m_callbacks; }

    void prepare(const QString& localStoragePath, qsv_prepared_callback prepared);
    void resize(int width, int height);
    void setZoom(double factor);
    void setTransparent(bool transparent);
    void setBackground(uint32_t argb);
    void setSettings(uint64_t flags, const QByteArray& encoding);
    void setUserAgent(const QByteArray& userAgent);
    void setDocumentScript(const QByteArray& script);
    void injectDocumentScript();
    void runJs(const QString& script, mbRunJsCallback callback, void* param);
    void load(const QUrl& url);
    void loadHtml(const QString& html, const QUrl& baseUrl);
    void invoke(const char* method);
    void edit(const QByteArray& command);

    void setFocused(bool focused);
    bool mouse(unsigned message, int x, int y, unsigned flags);
    bool wheel(int x, int y, int delta, unsigned flags);
    bool keyDown(unsigned vk, unsigned flags, bool systemKey);
    bool keyUp(unsigned vk, unsigned flags, bool systemKey);
    bool keyPress(unsigned charCode, unsigned flags, bool systemKey);

    // Called from the view's QML.
    Q_INVOKABLE void onLoading(int status, const QUrl& url, int errorCode, const QString& errorString);
    Q_INVOKABLE void onTitle(const QString& title);
    Q_INVOKABLE void onHistory();
    Q_INVOKABLE void onProgress(int percent);
    Q_INVOKABLE void onCloseRequested();
    Q_INVOKABLE void onConsole(int level, const QString& message, int line, const QString& source);
    Q_INVOKABLE bool onNavigation(int type, const QUrl& url, bool mainFrame);
    Q_INVOKABLE void onScriptResult(const QVariant& id, bool hasValue, const QString& text);

private:
    struct PendingScript {
        mbRunJsCallback callback = nullptr;
        void* param = nullptr;
    };
    struct PendingKey {
        bool active = false;
        unsigned vk = 0;
        bool autoRepeat = false;
        bool systemKey = false;
        QString text;
    };

    bool createScene(const QString& localStoragePath);
    void resizeTarget();
    void scheduleRender();
    void renderFrame();
    void applyBackground();
    void applySettings();
    void installScripts();
    QString bridgeScript() const;
    void runScript(qint64 id, const QString& script);
    Qt::KeyboardModifiers modifiers(unsigned flags) const;
    void trackModifier(unsigned vk, bool down);
    void flushKeyDown();

    livicore_view_* m_handle;
    ViewCallbacks m_callbacks;

    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QQuickRenderControl* m_renderControl = nullptr;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_item = nullptr;
    QPointer<QObject> m_profile;
    QTimer m_renderTimer;

    QSize m_size{1, 1};
    double m_zoom = 1.0;
    bool m_transparent = false;
    QColor m_background;
    uint64_t m_settingFlags = 0;
    QByteArray m_encoding;
    bool m_haveSettings = false;
    QByteArray m_userAgent;
    bool m_userAgentSet = false;
    QByteArray m_documentScript;

    QHash<qint64, PendingScript> m_scripts;
    qint64 m_nextScriptId = 1;

    bool m_settingUrl = false;
    QByteArray m_lastUrl;
    bool m_lastBack = false;
    bool m_lastForward = false;

    Qt::KeyboardModifiers m_heldModifiers;
    PendingKey m_pendingKey;
    QTimer m_keyFlushTimer;
    QString m_pendingCommit;
};

} // namespace livicore
