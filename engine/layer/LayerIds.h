#pragma once

#include <QString>
#include <QStringView>

// Ids of layer-tree nodes. New ids are random UUIDs as 32 lower-case hex
// digits; ids read from records become file names of the draft, so only the
// known forms are accepted from them.
namespace orv::layers {

// Ids of the root groups of an animation frame's content begin with it; such
// a node is named by it.
inline const QString FrameRootPrefix = QStringLiteral("__anim_layers-frame-content-list_root__");

// The deepest nesting of groups a draft or an imported file may have: every
// level of groups needs its own canvas-size targets while the tree is
// composed, and the stored records nest as deep. Deeper trees are refused
// when a draft is opened or a PSD file imported.
constexpr int kMaxGroupNesting = 64;

QString newLayerId();
bool isFrameRootId(QStringView id);
// 32 lower-case hex digits, a frame-root id (prefix plus letters, digits,
// '-' or '_'), a base-layer id of decimal digits, or a temporary layer id.
bool isKnownLayerId(QStringView id);

} // namespace orv::layers
