#pragma once

// The replay's user-facing texts.

#include <QString>

namespace orv::replay {
// The GPU ran out of memory: the replay stops.
inline const QString kOutOfMemory =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！"));
// pdata.dat ends inside a record (or holds a damaged one): the replay played
// what came before it.
inline const QString kProcessCut = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿过程记录不完整，只播放了其中完整的部分。"));
// A rebuild of an auto-saved or repaired draft failed.
inline const QString kRecoverFailed =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "抱歉，由于当前草稿图层尺寸过大或数量过多，恢复草稿发生错误。请更换设备尝试当前操作！"));
inline const QString kRepairing = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在修复草稿"));
inline const QString kRecovering = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在恢复草稿"));
inline const QString kRepaired = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "修复完成！"));
// A repair or rebuild that could not replay the whole process: what it drew
// is on the canvas, the draft's files are as they were.
inline const QString kRepairNotSaved =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿过程记录已损坏，修复只恢复了损坏之前的部分，未自动保存，原草稿文件保持不变。保存时将另存为新草稿。"));
// A save asked to write such a result over the draft.
inline const QString kRepairNotWritten =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "修复未完成，当前画面不会保存到原草稿上，只能另存为新草稿。"));
// A draft that could not be opened was rebuilt as a new draft of this name.
inline const QString kRepairedIntoCopy = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "已修复为新草稿“%1”，损坏的草稿保持原样。"));
// Layers saved with pixels whose files are gone: they opened blank.
inline const QString kLayersMissing = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "以下图层的文件已丢失，打开后为空白：%1。"));
inline const QString kLayersMissingRepair = QStringLiteral(
    QT_TRANSLATE_NOOP("OrvTexts", "以下图层的文件已丢失，打开后为空白：%1。\n可以从绘画过程修复草稿：修复只重画丢失或损坏的图层。是否现在修复？"));
inline const QString kRepairNow = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "修复草稿"));
inline const QString kRepairLater = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "暂不修复"));
// The result was kept as a new draft of this name.
inline const QString kRepairKeptAsCopy = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "已另存为新草稿“%1”，原草稿保持不变。"));
} // namespace orv::replay

namespace orv::replay {
// The time-lapse video's encoder could not start.
inline const QString kExportOpenFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频合成初始化失败, 请确保系统内存和显存充足后再试!"));
// The time-lapse video could not be finished onto its path (its folder went,
// the disk is full).
inline const QString kExportSaveFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频保存失败, 请检查存储空间和保存位置后再试!"));
} // namespace orv::replay
