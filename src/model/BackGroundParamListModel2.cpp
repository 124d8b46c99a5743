#include "model/BackGroundParamListModel2.h"

#include "OrvEngine.h"

namespace orv::app {

BackGroundParamListModel2::BackGroundParamListModel2(QObject* parent) : QOlm<BackGroundParamModel>(parent) {}

void BackGroundParamListModel2::setCurrentIndex(int value)
{
    if (m_currentIndex == value)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

void BackGroundParamListModel2::loadData()
{
    clear();
    QList<BackGroundParamModel*> items;
    for (BackGroundParams* paper : OrvEngine::getBackgroundPapers()) {
        auto* item = new BackGroundParamModel;
        item->fill(paper);
        items.append(item);
    }
    if (items.isEmpty())
        return;
    append(items);
    m_currentIndex = items.first()->sourceIndex();
    emit currentIndexChanged();
}

} // namespace orv::app
