#pragma once

// The replay's user-facing texts.

#include <QString>

namespace orv::replay {
// The GPU ran out of memory: the replay stops.
inline const QString kOutOfMemory =
    QStringLiteral("抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！");
// pdata.dat ends inside a record (or holds a damaged one): the replay played
// what came before it.
inline const QString kProcessCut = QStringLiteral("草稿过程记录不完整，只播放了其中完整的部分。");
// A rebuild of an auto-saved or repaired draft failed.
inline const QString kRecoverFailed =
    QStringLiteral("抱歉，由于当前草稿图层尺寸过大或数量过多，恢复草稿发生错误。请更换设备尝试当前操作！");
inline const QString kRepairing = QStringLiteral("正在修复草稿");
inline const QString kRecovering = QStringLiteral("正在恢复草稿");
inline const QString kRepaired = QStringLiteral("修复完成！");
// A repair or rebuild that could not replay the whole process: what it drew
// is on the canvas, the draft's files are as they were.
inline const QString kRepairNotSaved =
    QStringLiteral("草稿过程记录已损坏，修复只恢复了损坏之前的部分，未自动保存，原草稿文件保持不变。");
} // namespace orv::replay

namespace orv::replay {
// The time-lapse video's encoder could not start.
inline const QString kExportOpenFailed = QStringLiteral("视频合成初始化失败, 请确保系统内存和显存充足后再试!");
// The time-lapse video could not be finished onto its path (its folder went,
// the disk is full).
inline const QString kExportSaveFailed = QStringLiteral("视频保存失败, 请检查存储空间和保存位置后再试!");
} // namespace orv::replay
