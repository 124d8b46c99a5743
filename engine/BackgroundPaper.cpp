#include "BackgroundPaper.h"

#include "AssertsManager.h"

#include "DrawModel.pb.h"

BackgroundPaper::BackgroundPaper(int index, const QString& name, int paperType, const Values& values)
    : m_index(index), m_name(name), m_paperType(paperType), m_values(values)
{
}

const QList<BackGroundParams*>& BackgroundPaper::catalogue()
{
    static const QList<BackGroundParams*> papers = {
        new BackgroundPaper(0, QStringLiteral("无纸纹"), 0, {-1, -1, -1, -1, -1}),
        new BackgroundPaper(1, QStringLiteral("粗水彩"), 0, {0.6f, 0.5f, 0.5f, 0.35f, 0.6f}),
        new BackgroundPaper(2, QStringLiteral("中水彩"), 0, {0.45f, 0.6f, 0.35f, 0.35f, 0.5f}),
        new BackgroundPaper(3, QStringLiteral("细水彩"), 0, {0.75f, 0.75f, 0.5f, 0.35f, 0.4f}),
        new BackgroundPaper(4, QStringLiteral("水墨"), 1, {0.8f, -1, -1, 0.8f, 1.0f}),
        new BackgroundPaper(5, QStringLiteral("油画"), 2, {0.3f, 0.4f, 0.6f, -1, 0.8f}),
        new BackgroundPaper(6, QStringLiteral("书法"), 1, {0.5f, -1, -1, 0.6f, 0.9f}),
    };
    return papers;
}

BackgroundPaper* backgroundPaperByIndex(int index)
{
    const QList<BackGroundParams*>& papers = BackgroundPaper::catalogue();
    for (BackGroundParams* paper : papers) {
        if (paper->index() == index)
            return static_cast<BackgroundPaper*>(paper);
    }
    return static_cast<BackgroundPaper*>(papers.front());
}

BackgroundPaper* backgroundPaperFromData(const BgPaperData& record)
{
    BackgroundPaper* paper = backgroundPaperByIndex(record.index());
    if (paper->m_index > 0) {
        paper->m_values = {record.alphapercent(), record.lightpercent(), record.shadowpercent(),
                           record.depositionpercent(), record.scalepercent()};
        paper->m_paperType = record.papertype();
    }
    return paper;
}

void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record)
{
    if (!paper) {
        record->set_index(0);
        return;
    }
    record->set_index(paper->m_index);
    record->set_alphapercent(paper->m_values.alpha);
    record->set_lightpercent(paper->m_values.light);
    record->set_shadowpercent(paper->m_values.shadow);
    record->set_depositionpercent(paper->m_values.deposition);
    record->set_scalepercent(paper->m_values.scale);
    record->set_papertype(paper->m_paperType);
}

QImage BackgroundPaper::icon(int width, int height) const
{
    return AssertsManager::getInstance()->readImage(QStringLiteral("paper/icons/%1.png").arg(m_index), width, height);
}

void BackgroundPaper::update(float& current, float value)
{
    if (current > 0 && value > 0)
        current = value;
}
