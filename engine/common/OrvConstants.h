#pragma once

// Named constants of the engine: draft folder and package names, special
// layer ids, the reference-image scheme, other keys and names, the built-in
// pixel-pen brushes and colour-science constants. All comparisons against
// them are exact and case-sensitive unless a helper below says otherwise.
// Inline variables are initialised before any later global of a file that
// includes this header, so other load-time objects may use them.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

namespace OrvConst {

// Part files of a draft folder; each has a temporary sibling (see
// draftPartTempName). The temporary names follow no single rule.
inline const QString PaintFile = QStringLiteral("paint.dat");
inline const QString PaintTmpFile = QStringLiteral("paintTmp.dat");
inline const QString PaintAsFile = QStringLiteral("paint_as.dat");
inline const QString PaintAsTmpFile = QStringLiteral("paintTmp_as.dat");
inline const QString BrushFile = QStringLiteral("brush.dat");
inline const QString BrushTmpFile = QStringLiteral("brushTmp.dat");
inline const QString BrushAsFile = QStringLiteral("brush_as.dat");
inline const QString BrushAsTmpFile = QStringLiteral("brushTmp_as.dat");
inline const QString PdataFile = QStringLiteral("pdata.dat");
inline const QString PdataTmpFile = QStringLiteral("pdataTmp.dat");
inline const QString PersonalFile = QStringLiteral("personal.dat");
inline const QString PersonalTmpFile = QStringLiteral("personalTmp.dat");
inline const QString AnimFile = QStringLiteral("anim.dat");
inline const QString AnimTmpFile = QStringLiteral("animTmp.dat");
inline const QString AudioFile = QStringLiteral("audio.dat");
inline const QString AudioTmpFile = QStringLiteral("audioTmp.dat");
inline const QString DraftLogFile = QStringLiteral("draft_log.dat");
inline const QString DraftLogTmpFile = QStringLiteral("draft_log_tmp.dat");
inline const QString InfoFile = QStringLiteral("info");
inline const QString InfoTmpFile = QStringLiteral("tmp_info");

// Further entries of a draft folder.
inline const QString AudiosFolder = QStringLiteral("audios");
inline const QString PhotosFolder = QStringLiteral("photos");
inline const QString TexturesFolder = QStringLiteral("textures");
inline const QString RestorePointFolder = QStringLiteral("restore_point");
inline const QString HelperEntry = QStringLiteral("helper");
inline const QString CoverFile = QStringLiteral("cover");
inline const QString CoverJpgFile = QStringLiteral("cover.jpg");
// Numbered data files are named number + DataFileSeparator + "dat".
inline const QString DataFileSeparator = QStringLiteral(".");
// A layer's mask is saved in the file of the layer's name plus this.
inline const QString MaskFileSuffix = QStringLiteral("_m");

// Draft package: the entry header magic as its eight ASCII bytes, and the
// thumbnail's file name (recognised on import without regard to case).
inline const QByteArray PackageMagic = QByteArrayLiteral("8E9E23DF");
inline const QString ThumbnailFile = QStringLiteral("thumbnail.png");

// Ids of the canvas view's temporary layers in recorded edits.
inline const QString LiquifyLayerId = QStringLiteral("liqlayer");
inline const QString SelectionLayerId = QStringLiteral("sellayer");
inline const QString FilterLayerId = QStringLiteral("fillayer");

// A reference-image path beginning with this is relative to the
// "references" folder of the engine's application-data folder.
inline const QString ReferScheme = QStringLiteral("orvrefer://");
inline const QString ReferencesFolder = QStringLiteral("references");

// Other keys and names.
inline const QString BrushPreloadUsageKey = QStringLiteral("brush_preload_usage_v2");
inline const QString CutCacheTrackName = QStringLiteral("cut_cache_track");
// Keys of a frame drawable's property map, indexed by property kind 0 to 4.
inline const std::array<QString, 5> FramePropertyKeys = {
    QStringLiteral("trans_x"), QStringLiteral("trans_y"), QStringLiteral("scale_x"),
    QStringLiteral("scale_y"), QStringLiteral("pixel"),
};

// Built-in brushes the stroke renderer always draws as pixel pens.
inline const std::array<QString, 2> PixelPenBrushIds = {
    QStringLiteral("NTPPFFzvQlqY73HMkg_Bog"),
    QStringLiteral("JmKE0HURSj-ZmoL58CjZkg"),
};

// Colour science. The two D50 XYZ forms differ in their last digits; each
// reader uses its own.
inline constexpr std::array<float, 9> BradfordMatrix = {0.8951f,  -0.7502f, 0.0389f, 0.2664f, 1.7135f,
                                                        -0.0685f, -0.1614f, 0.0367f, 1.0296f}; // column by column
inline constexpr std::array<float, 2> D50WhiteXY = {0.34567f, 0.3585f};
inline constexpr std::array<float, 3> D50WhiteXYZ = {0.9642f, 1.0f, 0.8251f};
inline constexpr std::array<float, 3> D50WhiteXYZLab = {0.964212f, 1.0f, 0.825188f};
inline constexpr std::array<float, 2> D60WhiteXY = {0.32168f, 0.33767f};
inline constexpr std::array<float, 2> D65WhiteXY = {0.31271f, 0.32902f};
inline constexpr std::array<float, 6> SRGBPrimaries = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};

// The temporary sibling of a draft part file, or an empty string when
// `partName` is not one of the part files.
QString draftPartTempName(QStringView partName);
// True for the exact lower-case ids of the view's temporary layers.
bool isSpecialLayerId(QStringView layerId);
// True when the path begins with ReferScheme, compared case-sensitively.
bool isReferPath(QStringView path);
// True when `fileName` is ThumbnailFile regardless of letter case.
bool isThumbnailFile(QStringView fileName);
// True for the two built-in pixel-pen brush ids.
bool isPixelPenBrushId(QStringView brushId);

} // namespace OrvConst
