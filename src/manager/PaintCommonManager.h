#pragma once

#include "OrvPaint.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace orv::app {

// Access to the current engine view, the brush colour state the screens set,
// the colour picker's images, and the crash-dump upload. One object for the
// process, created on first use on the GUI thread.
class PaintCommonManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(OrvPaint* paint READ getPaint CONSTANT)

public:
    static PaintCommonManager* instance();

    // The current engine view, or null while no canvas exists. Callers test
    // for null and never keep the pointer across event-loop turns.
    Q_INVOKABLE OrvPaint* getPaint();

    // The canvas item reports each view it makes and each view it gives up
    // (any thread). Every change bumps viewGeneration(), which a synchronous
    // wait on the engine compares to give up when the view changed.
    void viewCreated(OrvPaint* view);
    void viewDestroyed(OrvPaint* view);
    quint64 viewGeneration() const { return m_viewGeneration.load(std::memory_order_acquire); }

    // Runs until done() is true, serving events, and gives up (false) after
    // timeoutMs or as soon as the view changes. GUI thread.
    bool waitForEngine(const std::function<bool()>& done, int timeoutMs);

    // --- Colour picker images ---
    Q_INVOKABLE QImage getSVImage(float hue);
    Q_INVOKABLE QImage getTriangleSVImage(float hue);
    Q_INVOKABLE QImage getCircleSVImage(float hue);
    Q_INVOKABLE QImage getHImage();
    Q_INVOKABLE QPointF getPoint(float s, float v, float d);
    Q_INVOKABLE float getS(float x, float y);
    Q_INVOKABLE float getV(float x, float y);

    // --- Brush colour state (GUI thread) ---
    Q_INVOKABLE int getColor(bool fore);
    Q_INVOKABLE void setColor(bool fore, int rgba);
    Q_INVOKABLE bool getUseForeColor();
    Q_INVOKABLE void setUseForeColor(bool useFore);
    Q_INVOKABLE void setBrushColor(QColor color);
    // Called on every pointer press: puts the colour the screens chose back
    // into the engine if the engine's colour drifted. Does nothing until the
    // screens have chosen a colour.
    Q_INVOKABLE void checkBrushColor();

    bool useForeColorState() const { return m_useForeColor; }
    int lastColor() const { return m_lastColor; }
    bool colorChosen() const { return m_colorChosen; }

    // --- Crash dumps ---
    // Uploads the newest dump files in the background; returns at once.
    Q_INVOKABLE void uploadCrashDmpFiles();
    // The archive, upload and clean-up on the calling thread (the upload
    // itself is asynchronous: it ends in the uploader's done call).
    Q_INVOKABLE void realUploadCrashDmpFiles();

    // What one upload takes: the newest files, at most 6, until 3 MiB.
    struct CrashSelection {
        QStringList paths;    // absolute
        QStringList names;    // entry names inside the archive
        QList<qint64> sizes;  // size and time when chosen: a file changed
        QList<qint64> mtimes; // since then is not deleted after the upload
    };
    static CrashSelection selectCrashFiles(const QString& folder);
    // Deletes the archive and the chosen files that are unchanged.
    static void removeUploadedCrashFiles(const QString& archivePath, const CrashSelection& selection);

    // The folder the crash manager writes its dumps into.
    static QString crashDumpFolder();

    // Stores the archive and reports its key to the server, then calls done
    // with true only when the server confirmed it. Called on the GUI thread.
    // The manager starts with ossCrashUploader(); without an uploader an
    // upload stops before writing an archive.
    using CrashUploader = std::function<void(const QString& archivePath, std::function<void(bool ok)> done)>;
    void setCrashUploader(CrashUploader uploader);
    // The object store and the server's crash-collect call.
    static CrashUploader ossCrashUploader();
    bool crashUploadRunning() const { return m_crashUploadRunning.load(); }

signals:
    // A colour or the side in use was set through this manager.
    void colorChanged();
    // Broadcast among the screens; no native code emits them.
    void draftLoadCompleted();
    void updateLayerList(bool canDeleteActiveItem, bool scrollToActiveItem);

private:
    friend struct PaintCommonManagerTestAccess;
    PaintCommonManager();

    QImage m_lastCircleImage;
    bool m_useForeColor = true;
    int m_lastColor = 0;
    // False until a screen set a colour: before that there is nothing to
    // restore, and the engine's own colour is right.
    bool m_colorChosen = false;

    std::atomic<quint64> m_viewGeneration{0};

    CrashUploader m_crashUploader;
    std::atomic<bool> m_crashUploadRunning{false};
};

// The current engine view, or null; getPaint of the one manager.
inline OrvPaint* currentPaintView() { return PaintCommonManager::instance()->getPaint(); }

} // namespace orv::app
