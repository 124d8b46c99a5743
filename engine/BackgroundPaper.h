#pragma once

#include "api/BackGroundParams.h"

#include <QList>

class BgPaperData;

// One of the built-in background papers: 0 is the plain background, 1 to 6
// the paper textures.
class BackgroundPaper final : public BackGroundParams {
public:
    struct Values {
        float alpha;
        float light;
        float shadow;
        float deposition;
        float scale;
    };

    BackgroundPaper(int index, const QString& name, int paperType, const Values& values);

    // The seven papers, built on first use; the same objects for the process.
    static const QList<BackGroundParams*>& catalogue();

    int index() const override { return m_index; }
    QImage icon(int width, int height) const override;
    QString name() const override { return m_name; }
    float alphaPercent() const override { return m_values.alpha; }
    void setAlphaPercent(float value) override { update(m_values.alpha, value); }
    float lightPercent() const override { return m_values.light; }
    void setLightPercent(float value) override { update(m_values.light, value); }
    float shadowPercent() const override { return m_values.shadow; }
    void setShadowPercent(float value) override { update(m_values.shadow, value); }
    float depositionPercent() const override { return m_values.deposition; }
    void setDepositionPercent(float value) override { update(m_values.deposition, value); }
    float scalePercent() const override { return m_values.scale; }
    void setScalePercent(float value) override { update(m_values.scale, value); }
    int paperType() const { return m_paperType; }

private:
    friend BackgroundPaper* backgroundPaperFromData(const BgPaperData& record);
    friend void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record);
    static void update(float& current, float value);

    int m_index;
    QString m_name;
    int m_paperType;
    Values m_values;
};

// The paper with that index, the plain background when there is none.
BackgroundPaper* backgroundPaperByIndex(int index);
// The paper a record stands for; a paper above 0 takes the record's values.
BackgroundPaper* backgroundPaperFromData(const BgPaperData& record);
// Fills a record from a paper; null gives index 0 and leaves the rest.
void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record);
