#pragma once

#include "manager/ExportParams.h"

#include <QColor>
#include <QCursor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class OrvPaint;
class QmlCallbackRegistry;

namespace orv::app {

class OrvPaintView;

// The open draft as a whole for the drawing screens: saving, closing,
// undo, tools, view moves, the canvas-size editor, exports, the colour
// space and the engine's stroke tuning values. Each request goes to the
// current engine view and does nothing while there is none; results come
// back through the canvas item's signals. GUI thread.
class DraftPaintManager : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("paint/OrvPaintView.h")
    Q_PROPERTY(int shortcutTool READ shortcutTool WRITE writeShortcutTool NOTIFY shortcutToolChanged)
    Q_PROPERTY(QString colorSpace READ getColorSpace WRITE setColorSpace NOTIFY colorSpaceChanged)

public:
    static DraftPaintManager* instance();

    int shortcutTool() const { return m_shortcutTool; }
    void writeShortcutTool(int toolId);

    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void closeDraft();
    Q_INVOKABLE int needSave();
    Q_INVOKABLE void cloneDraft(const QString& draftName);
    Q_INVOKABLE void discard();
    Q_INVOKABLE void canUndo();
    Q_INVOKABLE void canRedo();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void setCurrentToolId(int toolId, bool fromShortcut);
    Q_INVOKABLE void setShortcutTool(int toolId);
    Q_INVOKABLE int getCurrentToolId();
    Q_INVOKABLE void backwardTool();
    Q_INVOKABLE void switchToolWithEraser();
    Q_INVOKABLE void switchBrushWithEraser();
    Q_INVOKABLE void setScrollValue(float x, float y);
    Q_INVOKABLE void setLineSmooth(float strength);
    // 0 dark, 1 light.
    Q_INVOKABLE void setTheme(int type);
    Q_INVOKABLE void setViewTheme(const QColor& background, const QColor& grid, bool checkerboard, int gridSize);
    Q_INVOKABLE void beginChangeCanvas();
    Q_INVOKABLE void setChangeCanvasParams(int w, int h, bool keepRatio, bool align);
    Q_INVOKABLE void resetChangeCanvas();
    Q_INVOKABLE void endChangeCanvas(bool submit);
    Q_INVOKABLE void flipCanvas(bool hori);
    Q_INVOKABLE void rotCanvas(float rad);
    Q_INVOKABLE void beginScale(bool big);
    Q_INVOKABLE void endScale();
    Q_INVOKABLE void uprightCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, bool fitView);
    Q_INVOKABLE void mergeAllToNewLayer();
    Q_INVOKABLE void setPreviewBrushCursor(bool preview, bool fromShortcut);
    Q_INVOKABLE bool isPixelCanvas();
    Q_INVOKABLE QStringList getFileListExceptPhotoForShare(bool bUseAutoSave);
    Q_INVOKABLE QCursor* pickColorCursor();
    Q_INVOKABLE void fixOrvDraft();

    Q_INVOKABLE void exportAs(const QString& path, const QString& format, float scale = 1.0f);
    Q_INVOKABLE void exportAsGif(const QString& path, bool highQuality, bool imitation, bool useGlobal, bool playOnce,
                                 bool water, int trackRange = 0, int timeRange = 0);
    Q_INVOKABLE void exportAsMp4(const QString& path, bool showMask, int encodeType = 0, int trackRange = 0,
                                 int timeRange = 0, bool videoAlign16 = false);
    Q_INVOKABLE void exportAsFrames(const QString& path, int type, int trackRange = 0, int timeRange = 0);

    Q_INVOKABLE void saveCanvas2Image(int w, int h, bool clip, const QJSValue& callback);

    Q_INVOKABLE void setColorSpace(const QString& colorSpace);
    Q_INVOKABLE QString getColorSpace();
    Q_INVOKABLE void initPaintView(orv::app::OrvPaintView* paintView);
    Q_INVOKABLE void releasePaintView();
    Q_INVOKABLE orv::app::OrvPaintView* paintView() const;
    Q_INVOKABLE void refreshSurfaceProfile();

    Q_INVOKABLE int getDrawEventLogTime();
    Q_INVOKABLE void setDrawEventLogTime(int timeMs);
    Q_INVOKABLE float getDDXZFilterDist();
    Q_INVOKABLE void setDDXZFilterDist(float value);
    Q_INVOKABLE int getDDXZFilterMs();
    Q_INVOKABLE void setDDXZFilterMs(int value);
    Q_INVOKABLE float getSalixLeafDDXZ();
    Q_INVOKABLE void setSalixLeafDDXZ(float value);
    Q_INVOKABLE float getSalixLeafSmooth();
    Q_INVOKABLE void setSalixLeafSmooth(float value);

signals:
    void shortcutToolChanged();
    void colorSpaceChanged(QString colorSpace);

private:
    DraftPaintManager();
    void exportWith(const ExportParams& params);

    int m_shortcutTool = 0;
    QPointer<OrvPaintView> m_paintView;
    QmlCallbackRegistry* m_callbacks = nullptr;
    QString m_colorSpace;
};

} // namespace orv::app
