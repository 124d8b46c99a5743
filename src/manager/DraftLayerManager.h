#pragma once

#include "component/DraftLayerOrGroupModel.h"

#include "BackGroundParams.h"

#include <QJSValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class IOrvLayerOrGroup;
class QmlCallbackRegistry;
struct FilterParams;

namespace orv::app {

// The open draft's layer tree for the screens: one cached model per engine
// item, every edit forwarded to the current engine view, and the engine's
// asynchronous getters answered by waiting, by a QML callback or through the
// properties below. GUI thread only; one object for the process.
class DraftLayerManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBeginFilter READ isBeginFilter WRITE setIsBeginFilter NOTIFY isBeginFilterChanged)
    Q_PROPERTY(QString currentReferId READ currentReferId WRITE setCurrentReferId NOTIFY currentReferIdChanged)
    Q_PROPERTY(orv::app::DraftLayerOrGroupModel* rootItem READ rootItem WRITE setRootItem NOTIFY rootItemChanged)
    Q_PROPERTY(
        orv::app::DraftLayerOrGroupModel* activeItem READ activeItem WRITE setActiveItem NOTIFY activeItemChanged)

public:
    static DraftLayerManager* instance();
    // Lets the canvas item turn the engine's layer reports into this cache's
    // models. Done when the singleton is made and at start-up.
    static void installCanvasHook();

    bool isBeginFilter() const { return m_isBeginFilter; }
    void setIsBeginFilter(bool value);
    QString currentReferId() const { return m_currentReferId; }
    void setCurrentReferId(const QString& value);
    DraftLayerOrGroupModel* rootItem() const { return m_rootItem.data(); }
    void setRootItem(DraftLayerOrGroupModel* value);
    DraftLayerOrGroupModel* activeItem() const { return m_activeItem.data(); }
    void setActiveItem(DraftLayerOrGroupModel* value);

    // The one model of a live engine item; null for null, for an item the
    // current view does not list, or without a view.
    DraftLayerOrGroupModel* getLayerOrGroupModel(IOrvLayerOrGroup* item);

    // The filter record the filter panels' models write into: the
    // process's one record unless replaced; without one setFilter passes
    // null (the engine then ignores the call).
    static std::function<FilterParams*()>& filterParamsSource();

    int cachedModelCount() const;

public slots:
    void createLayer();
    void createGroup();
    void copyLayer(orv::app::DraftLayerOrGroupModel* srcLayer);
    void removeLayer(orv::app::DraftLayerOrGroupModel* layer);
    void removeLayers(const QList<orv::app::DraftLayerOrGroupModel*>& layers);
    void moveLayer(const QList<orv::app::DraftLayerOrGroupModel*>& targets, orv::app::DraftLayerOrGroupModel* parent,
                   int index);
    void mergeLayerDown(orv::app::DraftLayerOrGroupModel* target);
    void releaseLayerGroup(orv::app::DraftLayerOrGroupModel* target);
    void mergeLayers(const QList<orv::app::DraftLayerOrGroupModel*>& targets);
    void mergeLayerGroup(orv::app::DraftLayerOrGroupModel* target);
    void setLayerVisible(orv::app::DraftLayerOrGroupModel* target, bool visible);
    void setLayerName(orv::app::DraftLayerOrGroupModel* target, const QString& name);
    void setLayerLock(orv::app::DraftLayerOrGroupModel* target, bool lock);
    void lockLayerAlpha(orv::app::DraftLayerOrGroupModel* target, bool lock, bool toggle = false);
    void setLayerAlpha(orv::app::DraftLayerOrGroupModel* target, float a, bool save);
    // mode: the engine's Layer_BlendMode value.
    void setLayerBlendMode(orv::app::DraftLayerOrGroupModel* target, int mode, bool begin, bool submit);
    void flipLayer(orv::app::DraftLayerOrGroupModel* target, bool hori);
    void clearLayerContent(orv::app::DraftLayerOrGroupModel* target);
    void setLayerClipMask(orv::app::DraftLayerOrGroupModel* target);
    void createSelectAreaFromLayer(orv::app::DraftLayerOrGroupModel* target);
    void moveItemsToNewGroup(const QList<orv::app::DraftLayerOrGroupModel*>& list);
    orv::app::DraftLayerOrGroupModel* getRootLayerGroup();
    void getRootLayerGroupAsync();
    orv::app::DraftLayerOrGroupModel* getActiveLayer();
    void getActiveLayerAsync(const QJSValue& callback);
    void setActiveLayer(orv::app::DraftLayerOrGroupModel* layerModel, bool expanded = false, bool silent = false);
    void updateLayerOrGroup(orv::app::DraftLayerOrGroupModel* target, orv::app::DraftLayerOrGroupModel* active);
    void updateCurrentReferId();
    void clearAllMap();
    void beginFilter(orv::app::DraftLayerOrGroupModel* target);
    // params is not read: the filter models share one record.
    void setFilter(QObject* params);
    void endFilter(bool save, bool executeBackward = true);
    void closeFilter();
    void setBgPaper(BackGroundParams* paper);
    void endBgPaper(bool submit);

signals:
    void isBeginFilterChanged();
    void currentReferIdChanged();
    void rootItemChanged();
    void activeItemChanged();
    void updateLayerList();
    void layerSelectedChanged(orv::app::DraftLayerOrGroupModel* layer);
    void layerReferChanged();

private:
    DraftLayerManager();
    static IOrvLayerOrGroup* itemOf(DraftLayerOrGroupModel* model);
    static QList<IOrvLayerOrGroup*> itemsOf(const QList<DraftLayerOrGroupModel*>& models);

    bool m_isBeginFilter = false;
    QString m_currentReferId;
    // Guarded: after clearAllMap the two read null instead of a freed model.
    QPointer<DraftLayerOrGroupModel> m_rootItem;
    QPointer<DraftLayerOrGroupModel> m_activeItem;
    QMap<QString, QPointer<DraftLayerOrGroupModel>> m_models;
    QmlCallbackRegistry* m_callbacks = nullptr;
};

} // namespace orv::app
