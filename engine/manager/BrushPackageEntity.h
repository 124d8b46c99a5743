#pragma once

#include "api/IOrvBrushPackage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <mutex>

class BrushWraper;

// A brush package: its stored record (compact JSON in tb_brushpkg) and the
// brush objects the manager sorted into it. The package does not own its
// brush objects. Fields and lists belong to the caller's thread; the
// background store of a rename reads the record under the package's lock.
//
// The members that share a name with an interface slot carry an m_ prefix.
struct BrushPackageEntity : public IOrvBrushPackage {
    // Record fields, in stored order.
    QString m_id;               // "id"
    QString folderName;         // "folder_name"
    QString m_name;             // "name"
    int32_t version = 0;        // "version"
    bool m_isBuildin = false;   // "is_buildin"
    bool m_isSalixLeaf = false; // "salixleaf"
    bool expandBrush = false;   // "expand_brush"
    bool expandSmear = false;   // "expand_smear"
    bool expandEraser = false;  // "expand_eraser"
    int32_t sortIndex = 0;      // "sort_index"
    QString selBrush;           // "sel_brush"
    QString selEraser;          // "sel_eraser"
    QString selTumo;            // "sel_tumo"

    // Preset brushes other than the eraser presets, and the user brushes
    // that match them in the same order.
    QList<BrushWraper*> presetBrushes;
    QList<BrushWraper*> userBrushes;
    // The eraser presets and their user brushes.
    QList<BrushWraper*> presetEraserBrushes;
    QList<BrushWraper*> userEraserBrushes;

    BrushPackageEntity() = default;
    BrushPackageEntity(const BrushPackageEntity&) = delete;
    BrushPackageEntity& operator=(const BrushPackageEntity&) = delete;
    virtual ~BrushPackageEntity() = default;

    // A package from its stored record; fields keep their defaults where
    // the text is no JSON object or a key is missing or of another type.
    static BrushPackageEntity* fromJson(const QByteArray& json);
    // A new empty package with a fresh id and the name "新建笔刷组".
    static BrushPackageEntity* createNew();
    QByteArray toJson();

    QString id() override;
    QString name() override;
    bool rename(const QString& name) override;
    QList<IOrvBrush*> getBrushes(int brushType) override;
    bool isBuildin() override;
    bool isSalixLeaf() override;

    // Splits off the eraser presets, sorts the presets by sortIndex and
    // lines the user brushes up behind their presets.
    void organizeBrushes();
    QMap<QString, BrushWraper*> getUserBrushMap() const;
    BrushWraper* findUserBrush(const QString& brushId) const;

    // The ids of the four eraser presets.
    static bool isEraserPresetId(const QString& brushId);

    // Sets the name under the package's lock (the store job may be reading).
    void setName(const QString& name);

private:
    mutable std::recursive_mutex m_mutex;
};
