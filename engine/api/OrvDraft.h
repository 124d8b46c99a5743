#pragma once

#include "OrvEngineGlobal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

class OrvFolder;

// A draft's reference-image panel: which images the board shows and how the
// canvas thumbnail and the images are drawn.
struct ReferInfo {
    bool openRefer = false;
    bool switchImage = false;
    bool referCanvasNoColor = false;
    bool referCanvasHoriFlip = false;
    QStringList referImages;
    bool referImageNoColor = false;
    bool referImageallowRot = false;
    bool referImageHoriFlip = false;
};

// What the main program asks for when it creates a draft; it owns and
// fills the record. Member order is shared with the main program.
struct NewDraftParams {
    int type = 0; // 1 makes a pixel canvas
    QString title;
    int width = 0;
    int height = 0;
    int unit = 0; // the main program's size unit; the engine ignores it
    int ppi = 300;
    QString colorSpace = QStringLiteral("sRGB_IEC61966-2-1");
    QStringList createFromImages;
    QString createFromPsd;
    QString createFromGif;
    int backgroundIndex = 0;
    bool wigglyDraw = false;
    bool isAnimDraft = false;
    int animFrameRate = 8;
    float animTimeSec = 30.0f;
};

// One stored draft as the main program lists and shows it. The program
// calls the operations by slot, so their order is fixed; the engine owns
// and frees every draft.
class ORV_ENGINE_EXPORT OrvDraft {
public:
    virtual QString getId() = 0;                      // 0
    virtual int64_t getCreateTime() = 0;              // 1
    virtual int64_t getModifyTime() = 0;              // 2
    virtual int64_t getPaintTime() = 0;               // 3
    virtual int64_t getRecycleTime() = 0;             // 4
    virtual int64_t getLineCount() = 0;               // 5
    virtual int getPicCount() = 0;                    // 6
    virtual QString getName() = 0;                    // 7
    virtual void setName(QString name) = 0;           // 8
    virtual int64_t getSize() = 0;                    // 9: bytes of the draft folder tree
    virtual int getPpi() = 0;                         // 10
    virtual int getCanvasWidth() = 0;                 // 11
    virtual int getCanvasHeight() = 0;                // 12
    virtual QString getCoverPath() = 0;               // 13
    virtual int getCoverWidth() = 0;                  // 14
    virtual int getCoverHeight() = 0;                 // 15
    virtual ReferInfo getReferInfo() = 0;             // 16
    virtual void setReferOpen(bool openRefer, bool switchImage) = 0; // 17
    virtual QString getPath() = 0;                    // 18
    virtual bool isAutoSave() = 0;                    // 19
    virtual void reserved20() {}                      // 20: kept so later slots keep their places
    virtual void reserved21() {}                      // 21
    virtual int getOwnerId() = 0;                     // 22
    virtual OrvFolder* getParentFolder() = 0;         // 23
    virtual bool isTouguangtaiOn() = 0;               // 24
    virtual bool isWigglyDraw() = 0;                  // 25
    virtual bool isAnimPro() = 0;                     // 26
    virtual QPair<int, QString> getOrigin() { return {-1, QString()}; } // 27
    virtual QString getColorSpace() = 0;              // 28

protected:
    ~OrvDraft() = default;
};
