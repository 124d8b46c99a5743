#pragma once

// A brush of the library: one Brush record with the per-tool values, the
// assist (dual) and stroke brushes wrapped as brush objects of their own,
// the stored byte forms and the paths of its images.

#include "api/IOrvBrush.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class Brush;
class BrushDiffs_BrushDiff; // BrushDiffs::BrushDiff, the per-type values

// The tools that draw with a brush.
enum BrushType : int {
    BRUSH_TYPE_NONE = 0,     // preset lists, default thumbnail kind
    BRUSH_TYPE_PEN = 1,
    BRUSH_TYPE_ERASER = 2,
    BRUSH_TYPE_SMEAR = 3,
    BRUSH_TYPE_LEAF = 4,     // salix-leaf tool, drawing
    BRUSH_TYPE_LEAF_ERASE = 5,
};

class BrushWraper final : public IOrvBrush {
public:
    // Constructors. Each returns a new object the caller owns.
    // The stored form: record bytes and per-type value bytes (may be empty).
    // Bytes that do not parse keep what was read; the object is still made,
    // the failure is logged and described through `error` when given (left
    // empty on success).
    static BrushWraper* fromBytes(const QByteArray& params, const QByteArray& diff,
                                  QString* error = nullptr);
    // A new record filled from a brush parameter object.
    static BrushWraper* fromJson(const QJsonObject& json);
    // Around an existing record; with `borrowed` the record is never freed here.
    static BrushWraper* wrap(Brush* brush, bool borrowed);
    // A new empty record with a fresh 32-hex-digit id.
    static BrushWraper* createNew();

    // Frees the record (unless borrowed), diff, then the sub-wrappers.
    ~BrushWraper();
    BrushWraper(const BrushWraper&) = delete;
    BrushWraper& operator=(const BrushWraper&) = delete;

    // IOrvBrush, in slot order.
    bool getBool(const QString& key, bool* ok = nullptr) override;
    bool setBool(const QString& key, bool value) override;
    int getInt(const QString& key, bool* ok = nullptr) override;
    bool setInt(const QString& key, int value) override;
    float getFloat(const QString& key, bool* ok = nullptr) override;
    bool setFloat(const QString& key, float value) override;
    QString getString(const QString& key, bool* ok = nullptr) override;
    bool setString(const QString& key, const QString& value) override;
    // Defined with the thumbnails (BrushWraperThumb.cpp).
    void getThumbImage(int type, unsigned mainColor, unsigned hollowColor,
                       std::function<void(QImage)> callback) override;
    QString getPackageId() override;
    bool isBuildIn() override;
    // Defined with the change handling (BrushWraperChanges.cpp).
    void resetParams() override;
    bool saveAsDefaultParams() override;
    BrushWraper* getAssistBrush() override;
    BrushWraper* setAssistBrush(IOrvBrush* other) override;
    BrushWraper* getStrokeBrush() override;
    BrushWraper* setStrokeBrush(IOrvBrush* other) override;
    bool swapMainAndAssistBrush() override;

    // Attaching with `save` clear stores nothing (library start-up).
    BrushWraper* setAssistBrush(BrushWraper* other, bool save);
    BrushWraper* setStrokeBrush(BrushWraper* other, bool save);
    // Point the sub-wrappers at the record's dualBrush / strokeBrush again.
    void refreshAssistWraper();
    void refreshStrokeWraper();

    // After every change: save, view refresh, thumbnail invalidation. Defined
    // with the change handling (BrushWraperChanges.cpp).
    void onParamsChanged(const QString& key);

    // Per-type values.
    void ensureDiff();
    void storeTypeValues(int type);
    void prepareForType(int type);
    // Writes the type's slot into target; diff for types 1 to 4, else null.
    BrushDiffs_BrushDiff* applyTypeValuesTo(Brush& target, int type);
    float getTypeWidth(int type);

    // Stored forms.
    QByteArray toBrushBytes() const;
    QByteArray toDiffBytes() const;

    // Image paths: resource paths for built-in names, otherwise files inside
    // the work root's "brushIcons" / "textures" folder; a name that would
    // leave its folder gives an empty path.
    QString getBrushIconPath() const;
    // From a file the user picked: built-in paths become their short names,
    // an existing local file is copied as PNG into "textures" and the copy's
    // name is stored. Anything else leaves the field.
    void setTexturePath(const QString& path);
    void setMaskTexturePath(const QString& path);
    // Plain settings for the engine's runtime brushes; the caller sets the id.
    void resetToPlainBrush();

    // What the canvas code's BrushLibrary asks of a wrapper.
    Brush* brushRecord() const { return brush; }
    // Scratch use (replay, deformation): take `record` borrowed for `type`,
    // with `parent` as owner, and drop both sub-wrapper links (not freeing
    // linked wrappers that this object does not own).
    void resetScratch(int type, Brush* record, BrushWraper* parent);
    // Links wrappers owned elsewhere (scratch wrappers) as assist / stroke.
    void linkDualWraper(BrushWraper* dual);
    void linkStrokeWraper(BrushWraper* stroke);

    // Fields; callers of the library read them directly.
    bool borrowed = false;
    Brush* brush = nullptr;
    BrushWraper* assistWraper = nullptr;  // owned unless linked
    BrushWraper* ownerWraper = nullptr;   // not owned
    BrushWraper* strokeWraper = nullptr;  // owned unless linked
    BrushDiffs_BrushDiff* diff = nullptr; // owned
    int32_t brushType = BRUSH_TYPE_PEN;
    std::atomic<int64_t> changeTime{0};

private:
    BrushWraper() = default;
    void dropSubWrapers();
    void setImagePath(const QString& path, bool mask);

    bool subWrapersOwned_ = true;
};

// Image paths of any record (empty for an empty field or one that would leave
// its folder).
QString getBrushTexturePath(const Brush* brush);
QString getBrushMaskTexturePath(const Brush* brush);

// The record's id and sort index; empty and 0 without a wrapper or record.
QString brushIdOf(const BrushWraper* wrapper);
int32_t brushSortIndexOf(const BrushWraper* wrapper);

// Deleted library brushes: kept alive for the main program, which may still
// hold them. Releasing an object that was never retired still deletes it.
void retireBrushWraper(BrushWraper* wrapper);
void releaseBrushWraper(BrushWraper* wrapper);
bool isBrushWraperRetired(BrushWraper* wrapper);

// The brush manager's lookup of a user brush by id, used by the size rules'
// library sync; installed by the brush manager, unset: no sync.
using BrushByIdLookup = std::function<BrushWraper*(const QString& id)>;
void setBrushByIdLookup(BrushByIdLookup lookup);
BrushWraper* findLibraryBrushById(const QString& id);

// Whether the brush is the brush manager's liquefy brush, whose float keys
// refuse writes; installed by the brush manager, unset: never.
void setLiquefyBrushTest(std::function<bool(const BrushWraper*)> test);
bool isLiquefyBrush(const BrushWraper* wrapper);

// The paint-pot case of "alpha": true while the current canvas view is ready
// and initialised with the paint-pot tool active (asked through the brush
// manager's view hooks; unset hooks: never).
bool isPaintPotActive();

// Shows a short message on the current canvas view when it is ready (the
// refused exchange of a built-in brush with its assist). Installed by the
// view side, unset: nothing is shown.
void setBrushToastHook(std::function<void(const QString&)> toast);
void showBrushToast(const QString& text);

// Upgrade of stored records to the current parameter version (31); true
// when the record or its dual brush changed.
bool upgradeBrushParams(Brush& brush);
