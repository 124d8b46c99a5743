#include "model/BackGroundParamListModel.h"

#include "helper/MainThread.h"
#include "manager/DraftLayerManager.h"
#include "manager/PaintCommonManager.h"

#include "OrvEngine.h"
#include "OrvPaint.h"

#include <QPointer>

namespace orv::app {

BackGroundParamListModel::BackGroundParamListModel(QObject* parent) : QOlm<BackGroundParamModel>(parent)
{
    connect(this, &BackGroundParamListModel::currentIndexChanged, this, &BackGroundParamListModel::applyCurrent);
}

void BackGroundParamListModel::setCurrentIndex(int value)
{
    if (m_currentIndex == value)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

void BackGroundParamListModel::loadData()
{
    clear();
    OrvPaint* view = PaintCommonManager::instance()->getPaint();
    if (!view)
        return;
    const quint64 serial = ++m_loadSerial;
    QPointer<BackGroundParamListModel> self(this);
    // The answer comes on an engine thread; the list is only touched on
    // the GUI thread, and not at all once the model is gone.
    view->getBgPaper([self, serial](BackGroundParams* paper) {
        MainThread::post([self, serial, paper] {
            if (self && self->m_loadSerial == serial)
                self->fillFrom(paper ? paper->getIndex() : 0);
        });
    });
}

void BackGroundParamListModel::fillFrom(int canvasPaperIndex)
{
    QList<BackGroundParamModel*> items;
    for (BackGroundParams* paper : OrvEngine::getBackgroundPapers()) {
        auto* item = new BackGroundParamModel;
        item->fill(paper);
        connect(item, &BackGroundParamModel::alphaPercentChanged, this, [this, item] {
            applyStrength(item, &BackGroundParams::setAlphaPercent, item->alphaPercent());
        });
        connect(item, &BackGroundParamModel::lightPercentChanged, this, [this, item] {
            applyStrength(item, &BackGroundParams::setLightPercent, item->lightPercent());
        });
        connect(item, &BackGroundParamModel::shadowPercentChanged, this, [this, item] {
            applyStrength(item, &BackGroundParams::setShadowPercent, item->shadowPercent());
        });
        connect(item, &BackGroundParamModel::depositionPercentChanged, this, [this, item] {
            applyStrength(item, &BackGroundParams::setDepositionPercent, item->depositionPercent());
        });
        connect(item, &BackGroundParamModel::scalePercentChanged, this, [this, item] {
            applyStrength(item, &BackGroundParams::setScalePercent, item->scalePercent());
        });
        items.append(item);
        if (paper && paper->getIndex() == canvasPaperIndex) {
            m_currentIndex = canvasPaperIndex;
            emit currentIndexChanged();
        }
    }
    if (!items.isEmpty())
        append(items);
}

void BackGroundParamListModel::applyCurrent()
{
    for (BackGroundParamModel* item : toList()) {
        if (item->sourceIndex() == m_currentIndex) {
            if (BackGroundParams* paper = item->params())
                DraftLayerManager::instance()->setBgPaper(paper);
            return;
        }
    }
}

// The paper keeps the value only when both its old and the new value are
// above 0; the item shows what was written either way.
void BackGroundParamListModel::applyStrength(BackGroundParamModel* item, void (BackGroundParams::*setter)(float),
                                             float value)
{
    BackGroundParams* paper = item->params();
    if (!paper || item->sourceIndex() != m_currentIndex)
        return;
    (paper->*setter)(value);
    DraftLayerManager::instance()->setBgPaper(paper);
}

} // namespace orv::app
