#pragma once

#include "LayerIds.h"

#include <QString>

// What an opening tells the user: load-error texts, alerts and toasts.
namespace orv::open {

inline const QString kNoMemory1 = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足-1, 加载草稿失败!"));
inline const QString kNoMemory2 = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足-2, 加载草稿失败!"));
inline const QString kNoMemory3 = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "内存不足-3, 加载草稿失败!"));
inline const QString kDataCorrupted = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿数据损坏, 加载草稿错误!"));
inline const QString kLayersCorrupted = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据损坏, 加载草稿错误!"));
inline const QString kSizeUnsupported = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "系统不支持当前草稿尺寸"));
inline const QString kGLOutOfMemory = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "由于当前草稿图层尺寸过大或数量过多，导致草稿加载失败！"));
inline const QString kSomeLayersSkipped = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "加载草稿时，部分图层数据损坏，已跳过！"));
inline const QString kLayerDamaged = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据损坏"));
inline const QString kDraftNotStored = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件写入失败"));
inline const QString kGroupsTooDeep =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿的图层组嵌套超过%1层，无法打开")).arg(orv::layers::kMaxGroupNesting);
inline const QString kWigglyLayersMissing
    = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。"));
// Not from the established texts: failures that only this engine can meet.
inline const QString kStepNotRun = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画布准备未完成, 加载草稿失败!"));
inline const QString kCanvasFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画布创建失败, 加载草稿失败!"));

// The host's light-table opacity setting; the host does not pass one yet.
constexpr float kHostLightTableOpacity = 1.0f;

} // namespace orv::open
