#pragma once

// The first track and frame of a new timeline under given ids: a replay
// makes them again under the ids its recorded process names. Render thread.
#include <QString>
#include <QStringList>

class OrvGLView;

struct FirstFrameIds {
    QString trackId;
    QString listId;
    QString groupId;
    QString layerId;
};

// As OrvGLView::addDefaultTrack; with a group id in ids (and no groups
// given) the one frame made carries ids' list, group and layer, and the
// track ids' track. Empty ids are made new.
bool addFirstTrack(OrvGLView& view, const QStringList& frameGroupIds, const FirstFrameIds& ids);
