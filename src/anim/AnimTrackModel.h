#pragma once

#include "anim/AnimFrameModel.h"
#include "olm/QOlm.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace orv::app {

// One track of the timeline: its attributes as the engine keeps them and
// its clips. Attribute writes from the screen go back to the engine only
// when they differ from the engine's value, so loads never echo.
class AnimTrackModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(int tagColor READ tagColor WRITE setTagColor NOTIFY tagColorChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(float alpha READ alpha WRITE setAlpha NOTIFY alphaChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool refreshThumb READ refreshThumb WRITE setRefreshThumb NOTIFY refreshThumbChanged)
    Q_PROPERTY(orv::app::AnimFrameListModel* frames READ frames WRITE setFrames NOTIFY framesChanged)

public:
    explicit AnimTrackModel(const QString& trackId, QObject* parent = nullptr);

    QString trackId() const { return m_trackId; }
    void setTrackId(const QString& value);
    int tagColor() const { return m_tagColor; }
    void setTagColor(int value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);
    float alpha() const { return m_alpha; }
    void setAlpha(float value);
    QString name() const { return m_name; }
    void setName(const QString& value);
    bool refreshThumb() const { return m_refreshThumb; }
    void setRefreshThumb(bool value);
    AnimFrameListModel* frames() const { return m_frames.data(); }
    // The list the clips are rebuilt into from now on; the track's own list
    // stays its child. Null leaves the track without clips.
    void setFrames(AnimFrameListModel* value);

    Q_INVOKABLE void copyTrack();
    Q_INVOKABLE void cutTrack();
    Q_INVOKABLE void deleteTrack();
    Q_INVOKABLE void copyAndPasteTrack();
    Q_INVOKABLE void pasteTrackOrFrame(const QString& trackId, int frame);
    Q_INVOKABLE void animDeleteTrackPos();
    Q_INVOKABLE void animMoveTrack(int from, int to);
    // Reads the four attributes again, each signal emitted.
    Q_INVOKABLE void updateAttr();
    // Rebuilds the clips from the engine.
    Q_INVOKABLE void updateFrames();
    // The opacity slider was released: the engine files one step.
    Q_INVOKABLE void endAlpha(float alpha);

    // Cuts the clips off the controller's reports, for a track leaving its
    // list: its models live on until deleted later.
    void retire();

signals:
    void trackIdChanged();
    void tagColorChanged();
    void visibleChanged();
    void alphaChanged();
    void nameChanged();
    void refreshThumbChanged();
    void framesChanged();

private:
    void readAttributes();

    QString m_trackId;
    int m_tagColor = 0;
    bool m_visible = false;
    float m_alpha = 0.0f;
    QString m_name;
    bool m_refreshThumb = false;
    // Guarded: a list written from QML may belong to another track and go
    // with it.
    QPointer<AnimFrameListModel> m_frames;
};

// The tracks of the open animation draft, rebuilt whole on the engine's
// list reports and patched one track at a time on its track reports.
class AnimTrackListModel : public qolm::QOlm<AnimTrackModel> {
    Q_OBJECT
    Q_PROPERTY(double contentY READ contentY WRITE setContentY NOTIFY contentYChanged)

public:
    explicit AnimTrackListModel(QObject* parent = nullptr);

    double contentY() const { return m_contentY; }
    void setContentY(double value);

    Q_INVOKABLE void init();
    Q_INVOKABLE void updateTrackList();
    Q_INVOKABLE void animAddTrack();
    // [trackId, start, span] of the clip holding frameIndex, or
    // [trackId, frameIndex, 1] on an empty position.
    Q_INVOKABLE QVariantList activePoint(const QString& trackId, int frameIndex) const;
    Q_INVOKABLE int frameEndIndex() const;
    Q_INVOKABLE bool animAudioSplitEnable(const QString& trackId, int frame) const;
    Q_INVOKABLE orv::app::AnimFrameModel* activeFrameModel(const QString& trackId, int frameIndex) const;

    AnimTrackModel* trackById(const QString& trackId) const { return m_trackIndex.value(trackId); }

signals:
    void contentYChanged();
    void scrollToY(double contentY);

private:
    void onTrackReport(const QString& trackId, bool onlyAttr);
    void onTrackList(const QList<QString>& ids, double contentY);
    void rebuildTrackIndex();

    double m_contentY = 0.0;
    QHash<QString, AnimTrackModel*> m_trackIndex;
};

} // namespace orv::app
