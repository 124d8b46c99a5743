#pragma once

#include "OrvEngine.h"
#include "OrvEngineGlobal.h"
#include "OrvInputEvents.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtQuick/QSGRenderNode>

#include <cstdint>
#include <functional>

class BackGroundParams;
class IOrvAudioTrackSlice;
class IOrvFrame;
class IOrvLayerOrGroup;
class OrvCanvasThumbRender;
class OrvDraft;
class OrvEvent;
class OrvNavigatorRender;
class OrvPaintCallback;
class OrvReferImagesRender;
class OrvRender;
class QCursor;
class QQuickItem;
struct AssistLineParams;
struct ExportParams;
struct FilterParams;
struct OrvAudioImportCallback;
struct OrvAudioRecordCallback;
struct OrvLegacyFrameEventCallback;
struct OrvReplayListener;

// A tool held by a key while another tool stays current.
enum class ShortcutToolId : int32_t { None = 0, Move = 1, Scale = 2, Rotate = 3, PickColor = 4, ActiveLayer = 5 };

// Values that cross the interface as 32-bit integers; the tool modes that
// read them name their values.
enum Layer_BlendMode : int32_t;
enum LiquidType : int32_t;
enum MirrorType : int32_t;
enum ShapeType : int32_t;
enum SelectType : int32_t;
enum DeformType : int32_t;
enum DeformationSampleType : int32_t;
enum GradientFillType : int32_t;
enum SamplerType : int32_t;

// One frame content list of the animation timeline as the host sees it.
struct OrvAnimFrame {
    QString trackId;
    int startFrame = 0;
    int frameSpan = 1;
    bool isAudio = false;
    QString frameContentId; // empty: none
};

// The canvas view as the host drives it, and the engine's factories for the
// view and the render nodes the host puts into its scene.
//
// The host calls the operations by their position in the virtual table, so
// their order below never changes: the scene-graph node's operations come
// first (destructor, isSubtreeBlocked, preprocess, changedStates, prepare,
// render, releaseResources, flags, rect), then slot 9 setQuickItem onwards.
// The engine's view overrides what it has built; every other operation
// refuses with a log line naming it and answers the empty value of its type,
// as a view without an open draft does.
class ORV_ENGINE_EXPORT OrvPaint : public QSGRenderNode {
public:
    OrvPaint();
    ~OrvPaint() override;

    // --- Slots 9 to 28: the item, the draft, the canvas state ---
    virtual void setQuickItem(QQuickItem* item);                                      // 9
    virtual bool openDraft(OrvDraft* draft);                                          // 10
    virtual void cancelCurrentProgress();                                             // 11
    virtual void cloneDraft(QString name);                                            // 12
    virtual QList<QString> getFileListExceptPhotoForShare(bool bUseAutoSave);         // 13
    virtual QCursor* pickColorCursor();                                               // 14
    // 0 nothing to save, above 0 unsaved work, kNeedSaveAsCopy: what the view
    // shows must not go over the draft (an unfinished repair), save() and
    // cloneDraft() keep it as a new draft.
    static constexpr int kNeedSaveAsCopy = -1;
    virtual int needSave();                                                           // 15
    virtual void save();                                                              // 16
    virtual void discard();                                                           // 17
    virtual void close();                                                             // 18
    virtual void getReferencedFiles(QList<QString>* photoFiles, QList<QString>* otherFiles); // 19
    virtual void onNodeCreated();                                                     // 20
    virtual void resizeGL(int width, int height);                                     // 21
    virtual void handleAllocatedEvent(OrvEvent* event);                               // 22
    virtual void onNodeUpdated();                                                     // 23
    virtual bool isPixelCanvas();                                                     // 24
    virtual void setColorSpace(QString colorSpace);                                   // 25
    virtual QString getColorSpace();                                                  // 26
    virtual void getCanvasTransform(float* zoom, float* rotation, float* hPage, float* hPos, float* vPage,
                                    float* vPos);                                     // 27
    virtual void setScrollValue(float h, float v);                                    // 28

    // --- Slots 29 to 56: the layer tree ---
    virtual bool isLayerOrGroupValid(IOrvLayerOrGroup* item);                          // 29
    virtual void getRootLayerGroup(std::function<void(IOrvLayerOrGroup*, IOrvLayerOrGroup*)> callback); // 30
    virtual void getActiveLayer(std::function<void(IOrvLayerOrGroup*)> callback);      // 31
    virtual void setActiveLayer(IOrvLayerOrGroup* item, bool maskActive, bool expanded, std::function<void()> done,
                                bool silent);                                          // 32
    virtual void refreshLayerOrGroup(IOrvLayerOrGroup* first, IOrvLayerOrGroup* second); // 33
    virtual void createLayer();                                                        // 34
    virtual void createGroup();                                                        // 35
    virtual void copyLayer(IOrvLayerOrGroup* item);                                    // 36
    virtual void removeLayers(const QList<IOrvLayerOrGroup*>& items);                  // 37
    virtual void moveLayer(const QList<IOrvLayerOrGroup*>& items, IOrvLayerOrGroup* parent, int index); // 38
    virtual void mergeLayerDown(IOrvLayerOrGroup* item);                               // 39
    virtual void mergeLayers(const QList<IOrvLayerOrGroup*>& items);                   // 40
    virtual void releaseLayerGroup(IOrvLayerOrGroup* item);                            // 41
    virtual void flipLayer(IOrvLayerOrGroup* item, bool hori);                         // 42
    virtual void clearLayerContent(IOrvLayerOrGroup* item);                            // 43
    virtual void mergeAllToNewLayer();                                                 // 44
    virtual void moveItemsToNewGroup(const QList<IOrvLayerOrGroup*>& items);           // 45
    virtual void setLayerClipMask(IOrvLayerOrGroup* item);                             // 46
    virtual void setLayerVisible(IOrvLayerOrGroup* item, bool visible);                // 47
    virtual void setLayerName(IOrvLayerOrGroup* item, QString name);                   // 48
    virtual void setLayerLock(IOrvLayerOrGroup* item, bool lock);                      // 49
    virtual void lockLayerAlpha(IOrvLayerOrGroup* item, bool lock, bool toggle);       // 50
    virtual void setLayerAlpha(IOrvLayerOrGroup* item, float alpha, bool save);        // 51
    virtual void setLayerBlendMode(IOrvLayerOrGroup* item, Layer_BlendMode mode, bool begin, bool submit); // 52
    virtual void getReferLayer(std::function<void(IOrvLayerOrGroup*)> callback);       // 53
    virtual void changeReferLayer(IOrvLayerOrGroup* item);                             // 54
    virtual void changeLayerTagColor(IOrvLayerOrGroup* item, int color);               // 55
    virtual void setLayerVisibleInAllFrames(IOrvLayerOrGroup* item);                   // 56

    // --- Slots 57 to 70: background, paper, masks, thumbnails ---
    virtual bool getBgVisible();                                                       // 57
    virtual void setBgVisible(bool visible);                                           // 58
    virtual unsigned int getBgColor();                                                 // 59
    virtual void setBgColor(unsigned int color, bool submit);                          // 60
    virtual void getBgPaper(std::function<void(BackGroundParams*)> callback);          // 61
    virtual void setBgPaper(BackGroundParams* paper);                                  // 62
    virtual void endBgPaper(bool submit);                                              // 63
    virtual void addLayerMask(IOrvLayerOrGroup* item);                                 // 64
    virtual void deleteLayerMask(IOrvLayerOrGroup* item);                              // 65
    virtual void setLayerMaskOpened(IOrvLayerOrGroup* item, bool opened);              // 66
    virtual void clearLayerMask(IOrvLayerOrGroup* item);                               // 67
    virtual void reverseLayerMask(IOrvLayerOrGroup* item);                             // 68
    virtual void applyLayerMaskToLayer(IOrvLayerOrGroup* item);                        // 69
    virtual void getLayerThumbImage(IOrvLayerOrGroup* item, bool mask,
                                    std::function<void(IOrvLayerOrGroup*, const QImage&, bool)> callback); // 70

    // --- Slots 71 to 82: undo, redo, tools ---
    virtual void canUndoRedo();                                                        // 71
    virtual void undo();                                                               // 72
    virtual void redo();                                                               // 73
    virtual void setLineSmooth(float strength);                                        // 74
    virtual void setTheme(int theme);                                                  // 75
    virtual void setCurrentToolId(TOOL_ID toolId);                                     // 76
    virtual TOOL_ID getCurrentToolId();                                                // 77
    virtual void backwardTool();                                                       // 78
    virtual void setShortcutTool(ShortcutToolId toolId);                               // 79
    virtual void switchToolWithEraser();                                               // 80
    virtual void switchBrushWithEraser();                                              // 81
    virtual QPointF getLastTouchEndPos();                                              // 82

    // --- Slots 83 to 131: tool modes ---
    virtual void beginFilter(IOrvLayerOrGroup* item);                                  // 83
    virtual void setFilter(FilterParams* params);                                      // 84
    virtual void endFilter(bool apply, bool record);                                   // 85
    virtual void closeFilter();                                                        // 86
    virtual void setPaintPotParams(int samplerType, bool fill, bool anti, int expand, int tolerance); // 87
    virtual void fillAtPosition(int x, int y, std::function<void()> done);             // 88
    virtual void setLiquidParams(LiquidType type, float size, float strength, bool a, bool b); // 89
    virtual void liquidRebuild(int value, bool flag);                                  // 90
    virtual void liquidReset();                                                        // 91
    virtual void endLiquid(bool apply);                                                // 92
    virtual void setLeafType(bool fill);                                               // 93
    virtual void getMirrorInfo(int* a, int* b, int* c);                                // 94
    virtual void beginMirror();                                                        // 95
    virtual void setMirrorParams(MirrorType type, int value);                          // 96
    virtual void resetMirror();                                                        // 97
    virtual void endMirror(bool apply);                                                // 98
    virtual void recognizeShapeNow();                                                  // 99
    virtual void setShapeParams(ShapeType type, int value);                            // 100
    virtual void setShapeStandard(bool standard);                                      // 101
    virtual void beginAssistLine(AssistLineParams* params);                            // 102
    virtual void setAssistLineParams(AssistLineParams* params);                        // 103
    virtual void getAssistLineParams(AssistLineParams* params);                        // 104
    virtual void resetAssistLineRotation();                                            // 105
    virtual void endAssistLine(bool apply);                                            // 106
    virtual void beginSelectArea();                                                    // 107
    virtual void setSelectAreaParams(SelectType type, bool flag);                      // 108
    virtual void setSelectMagicParams(float expand, float tolerance, int samplerType, bool anti,
                                      bool pickContinue);                              // 109
    virtual void setSelectStandard(bool standard);                                     // 110
    virtual void selectReverse();                                                      // 111
    virtual void endSelectArea(bool apply, bool flag);                                 // 112
    virtual void createSelectAreaFromLayer(IOrvLayerOrGroup* item);                    // 113
    virtual void beginDeform();                                                        // 114
    virtual void setDeformParams(DeformType type, bool flag, DeformationSampleType sampleType); // 115
    virtual void deformFlip(bool horizontal);                                          // 116
    virtual void deformReset();                                                        // 117
    virtual void endDeform(bool apply);                                                // 118
    virtual void transDeform(float dx, float dy);                                      // 119
    virtual void setGradientFillParams(GradientFillType type, SamplerType sampler, float a, float b, bool flag); // 120
    virtual void setGradientFillCtrl(int index, unsigned int color, float position);   // 121
    virtual void removeGradientFillCtrl(int index);                                    // 122
    virtual void beginChangeCanvas();                                                  // 123
    virtual void setChangeCanvasParams(int a, int b, bool c, bool d);                  // 124
    virtual void resetChangeCanvas();                                                  // 125
    virtual void endChangeCanvas(bool apply);                                          // 126
    virtual void setScaleType(bool big, bool fitScreen);                               // 127
    virtual void beginScale(bool flag);                                                // 128
    virtual void endScale();                                                           // 129
    virtual void rotCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, float rad); // 130
    virtual void uprightCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, bool fitView); // 131

    // --- Slots 132 to 138: export and import ---
    virtual void exportAs(const ExportParams& params);                                 // 132
    virtual bool exportPublishCoverImageBlocking(QString path, bool flag);             // 133
    virtual void exportPublishCoverImage(QString path, bool flag, std::function<void(QString, bool)> done); // 134
    virtual void saveCanvas2Image(int w, int h, bool flag,
                                  std::function<void(int, int, bool, QString)> done);  // 135
    virtual void importImage(QImage& image, bool flag, std::function<void(bool)> done); // 136
    virtual void flipCanvas(bool horizontal);                                          // 137
    virtual void setPreviewBrushCursor(bool a, bool b);                                // 138

    // --- Slots 139 to 152: legacy frames ---
    virtual bool isMakeVideoOpened();                                                  // 139
    virtual void setMakeVideoOpened(bool opened);                                      // 140
    virtual int getFrameRate();                                                        // 141
    virtual void setFrameRate(int rate);                                               // 142
    virtual void setLegacyFrameEventCallback(OrvLegacyFrameEventCallback* listener);   // 143
    virtual void getFrames(std::function<void(const QList<IOrvFrame*>&)> callback);    // 144
    virtual int getSelectedFrameId();                                                  // 145
    virtual void changeActiveFrame(IOrvFrame* frame);                                  // 146
    virtual int getCoverFrameIndex();                                                  // 147
    virtual void setCoverFrameIndex(int index);                                        // 148
    virtual void addNewFrame();                                                        // 149
    virtual void addNewFrameFromCurrentLayers();                                       // 150
    virtual void moveFrame(int from, int to);                                          // 151
    virtual void deleteFrame(int frameId);                                             // 152

    // --- Slots 153 to 167: audio slices ---
    virtual QList<IOrvAudioTrackSlice*> getAudioTrackSlices();                         // 153
    virtual QList<IOrvAudioTrackSlice*> getNewAudioTrackSlices();                      // 154
    virtual void addAudioSlice(double position, QString path);                         // 155
    virtual void deleteAudioSlice(IOrvAudioTrackSlice* slice);                         // 156
    virtual void separateAudioTrackSlice(IOrvAudioTrackSlice* slice, double position); // 157
    virtual void copyAudioTrackSlice(IOrvAudioTrackSlice* slice, double position);     // 158
    virtual void renameAudioTrackSlice(IOrvAudioTrackSlice* slice, QString name);      // 159
    virtual void moveAudioTrackSlice(IOrvAudioTrackSlice* slice, int track, double position); // 160
    virtual void changeAudioSize(IOrvAudioTrackSlice* slice, double a, double b, double c, bool d, bool e); // 161
    virtual void startRecordAudio();                                                   // 162
    virtual void stopRecordAudio();                                                    // 163
    virtual void addAudioSliceFromFile(double a, double b, QString path);              // 164
    virtual void setAudioRecordCallback(OrvAudioRecordCallback* callback);             // 165
    virtual void setAudioSliceListener(OrvAudioImportCallback* listener);              // 166
    virtual bool isPlayingGif();                                                       // 167

    // --- Slots 168 to 173: GIF playback and the light table ---
    virtual void startPlayGif(double a, double b, double c, bool d);                   // 168
    virtual void stopPlayGif();                                                        // 169
    virtual void setTouguangtaiState(bool on);                                         // 170
    virtual void setTouguangtaiOpacity(float opacity);                                 // 171
    virtual bool getTouguangtaiState();                                                // 172
    virtual float getTouguangtaiOpacity();                                             // 173

    // --- Slots 174 to 186: replay ---
    virtual bool openDraftForReplay(OrvDraft* draft, bool a, QString path, bool b, bool c); // 174
    virtual void setReplayListener(OrvReplayListener* listener);                       // 175
    virtual bool isReplaying();                                                        // 176
    virtual void startReplay();                                                        // 177
    virtual void pauseReplay();                                                        // 178
    virtual void setReplayMode(bool mode);                                             // 179
    virtual void setReplaySpeed(int speed);                                            // 180
    virtual void exportReplay(QString path, bool a, float b, bool c, bool d, OrvReplayListener* listener); // 181
    virtual void cancelExportReplay();                                                 // 182
    virtual void fixOrvDraft();                                                        // 183
    virtual void deleteLastNAction(int count);                                         // 184
    virtual void deleteAllActionsAfterCurrentPlay();                                   // 185
    virtual void exportDraftFromReplay();                                              // 186

    // --- Slots 187 to 235: animation timeline ---
    virtual bool isAnimDraft();                                                        // 187
    virtual int animGetFrameRate();                                                    // 188
    virtual float animGetTotalSec();                                                   // 189
    virtual void animSetAnim(int frameRate, float totalSec);                           // 190
    virtual void animUpdateSetting();                                                  // 191
    virtual void animGetTrackList(std::function<void(const QList<QString>&, bool)> callback); // 192
    virtual QString animGetTrackName(QString trackId);                                 // 193
    virtual void animSetTrackName(QString trackId, QString name);                      // 194
    virtual bool animGetTrackEnable(QString trackId);                                  // 195
    virtual void animSetTrackEnable(QString trackId, bool enable);                     // 196
    virtual int animGetTrackTagColor(QString trackId);                                 // 197
    virtual void animSetTrackTagColor(QString trackId, int color);                     // 198
    virtual float animGetTrackCAlpha(QString trackId);                                 // 199
    virtual void animSetTrackCAlpha(QString trackId, float alpha, bool submit);        // 200
    virtual void animAddTrack();                                                       // 201
    virtual void animDeleteTrack(QString trackId);                                     // 202
    virtual void animCutTrack(QString trackId);                                        // 203
    virtual void animCopyTrack(QString trackId);                                       // 204
    virtual void animCopyAndPasteTrack(QString trackId);                               // 205
    virtual bool animCanPaste();                                                       // 206
    virtual void animPasteTrackOrFrame(QString trackId, int index);                    // 207
    virtual void animMoveTrack(QString trackId, int a, int b, bool c);                 // 208
    virtual void animGetActiveFrame(std::function<void(const OrvAnimFrame&)> callback); // 209
    virtual void animSetActiveFrame(QString trackId, int index);                       // 210
    virtual void animDeleteTrackPos(QString trackId, int index);                       // 211
    virtual QList<OrvAnimFrame> animGetTrackFrames(QString trackId);                   // 212
    virtual void animAddFrame();                                                       // 213
    virtual void animAddSoundFrame(QString path);                                      // 214
    virtual void animDeleteFrame(QList<OrvAnimFrame>& frames);                         // 215
    virtual void animMoveFrame(QString fromTrack, int from, QString toTrack, int to);  // 216
    virtual void animCopyAndPasteFrame(QList<OrvAnimFrame>& frames, QString trackId, int index); // 217
    virtual void animCutFrame(QList<OrvAnimFrame>& frames);                            // 218
    virtual void animCopyFrame(QList<OrvAnimFrame>& frames);                           // 219
    virtual void animAddFramePos(QString trackId, int index, int count);               // 220
    virtual void animDeleteFramePos(QString trackId, int index);                       // 221
    virtual void animChangeFrame(QString trackId, int a, int b, int c, bool d);        // 222
    virtual void animSeparateSoundFrame(QString trackId, int a, int b);                // 223
    virtual float animGetSoundFrameVolume(QString trackId, int index);                 // 224
    virtual void animSetSoundFrameVolume(QString trackId, int index, float volume);    // 225
    virtual QString animGetSoundFrameName(QString trackId, int index);                 // 226
    virtual void animSetSoundFrameName(QString trackId, int index, QString name);      // 227
    virtual void animGetFrameThumb(QString trackId, int index, int w, int h);          // 228
    virtual IOrvAudioTrackSlice* animGetSoundFrameAudioSlice(QString trackId, int index); // 229
    virtual bool animEnablePlayInterval();                                             // 230
    virtual void animSetEnablePlayInterval(bool enable);                               // 231
    virtual int animPlayIntervalStartFrameIndex();                                     // 232
    virtual void animSetPlayIntervalStartFrameIndex(int index);                        // 233
    virtual int animPlayIntervalEndFrameIndex();                                       // 234
    virtual void animSetPlayIntervalEndFrameIndex(int index);                          // 235

    // --- Slots 236 to 240: playback and the rest ---
    virtual void animStartPlay(float a, float b);                                      // 236
    virtual void animStopPlay();                                                       // 237
    virtual void animSetDragPlaying(bool dragging);                                    // 238
    virtual QList<QString> testGLThread(std::function<void()> ioTask, std::function<void()> renderTask); // 239
    virtual void setViewTheme(unsigned int a, unsigned int b, bool c, int d);          // 240

    // The replay runs to the share (0..1) of its actions, then plays on
    // (resume) or pauses there. Not a slot: the slot order above is fixed.
    void seekReplay(double share, bool resume);

    // Without a callback: the current view, or null. With one: a new view,
    // which becomes the current one; render thread, with its OpenGL context
    // current. Null with errorInfo filled when the view cannot be made.
    static OrvPaint* create(OrvPaintCallback* callback, CreatePaintErrorInfo* errorInfo);
    // New nodes, owned by the caller; render thread.
    static OrvRender* createPenPreview();
    static OrvCanvasThumbRender* createCanvasThumb();
    static OrvNavigatorRender* createNavigator();
    static OrvReferImagesRender* createReferImages();
    static OrvRender* createWinSnapshot();

protected:
    // The refusal of an operation this view does not offer; logs the name.
    static void refuseSlot(const char* name);
};
