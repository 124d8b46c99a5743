#pragma once

#include "api/BackGroundParams.h"

#include <QList>
#include <QString>

class BgPaperData;

// A background paper: 0 is the plain background, 1 to 6 the paper textures.
// The presets are shared: the host's list, the views and the stored drafts
// all reach the same objects, so a tuned value shows everywhere. Every field
// is read and written under one lock shared by all papers, as the host's GUI
// thread and the render thread both use the presets.
class BackgroundPaper final : public BackGroundParams {
public:
    // No paper: index 0, no texts, type 0, every value -1.
    BackgroundPaper();
    // A preset; the files are names below the paper resources, empty for
    // none. The name follows from the index.
    BackgroundPaper(int index, const QString& textureFile, const QString& secondTextureFile,
                    const QString& iconName, float alpha, float light, float shadow, float deposition,
                    float scale, int paperType);
    BackgroundPaper(const BackgroundPaper& other);
    BackgroundPaper& operator=(const BackgroundPaper& other);
    ~BackgroundPaper() = default;

    // The host's slots.
    int getIndex() const override { return index(); }
    QImage getIconImage(int width, int height) const override;
    QString getName() const override { return name(); }
    float getAlphaPercent() const override { return alphaPercent(); }
    void setAlphaPercent(float value) override { update(&Values::alpha, value); }
    float getLightPercent() const override { return lightPercent(); }
    void setLightPercent(float value) override { update(&Values::light, value); }
    float getShadowPercent() const override { return shadowPercent(); }
    void setShadowPercent(float value) override { update(&Values::shadow, value); }
    float getDepositionPercent() const override { return depositionPercent(); }
    void setDepositionPercent(float value) override { update(&Values::deposition, value); }
    float getScalePercent() const override { return scalePercent(); }
    void setScalePercent(float value) override { update(&Values::scale, value); }

    // The fields, for the engine.
    int index() const;
    QString name() const;
    QString iconPath() const;
    QString texturePath() const;
    QString secondTexturePath() const;
    int paperType() const; // 0 watercolour, 1 ink or calligraphy, 2 oil
    float alphaPercent() const;
    float lightPercent() const;
    float shadowPercent() const;
    float depositionPercent() const;
    float scalePercent() const;

    // The working presets in list order, as the host's interface sees them.
    static QList<BackGroundParams*> catalogue();

private:
    friend BackgroundPaper* backgroundPaperByIndex(int index);
    friend BackgroundPaper* backgroundPaperFromData(const BgPaperData& record);
    friend BackgroundPaper* backgroundPaperWithValues(const BackgroundPaper* paper);
    friend void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record);
    friend bool isSameBackgroundPaper(const BackgroundPaper* a, const BackgroundPaper* b);

    struct Values {
        float alpha = -1.0f;
        float light = -1.0f;
        float shadow = -1.0f;
        float deposition = -1.0f;
        float scale = -1.0f;
    };
    struct Fields {
        int index = 0;
        QString name;
        QString iconPath;
        QString texturePath;
        QString secondTexturePath;
        int paperType = 0;
        Values values;
    };

    void update(float Values::*field, float value);
    Fields fields() const;
    // The working preset of an index, the plain background for none; the
    // caller holds the paper lock.
    static BackgroundPaper* presetLocked(int index);

    Fields m;
};

// The working presets in list order, built on first use; the same objects
// for the life of the process.
const QList<BackgroundPaper*>& backgroundPaperPresets();
// The preset with that index, the plain background when there is none.
BackgroundPaper* backgroundPaperByIndex(int index);
// The preset a record stands for; a paper above 0 first takes the record's
// values and type.
BackgroundPaper* backgroundPaperFromData(const BgPaperData& record);
// The preset of the paper's index with the paper's values and type copied
// in (above 0); null gives the plain background.
BackgroundPaper* backgroundPaperWithValues(const BackgroundPaper* paper);
// Fills a record from a paper; null sets index 0 and leaves the rest.
void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record);
// Same index and type, and each value equal within a relative 1e-5.
bool isSameBackgroundPaper(const BackgroundPaper* a, const BackgroundPaper* b);
