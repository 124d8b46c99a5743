#pragma once

#include <OrvDraft.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::app {

// What the canvas-creation pages know of a draft to be made, kept in the
// engine's own new-draft record, which the draft manager hands over as it
// is. The pages convert units and limit sizes; this only stores. One model
// serves several creations: every field keeps its last value.
class NewDraftParamsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(float width READ getWidth WRITE setWidth NOTIFY WidthChanged)
    Q_PROPERTY(float height READ getHeight WRITE setHeight NOTIFY HeightChanged)
    Q_PROPERTY(float unit READ unitAsFloat WRITE writeUnit NOTIFY UnitChanged)
    Q_PROPERTY(float ppi READ ppiAsFloat WRITE writePPi NOTIFY PPiChanged)
    Q_PROPERTY(int type READ getType WRITE setType NOTIFY TypeChanged)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString createFromPsd READ getCreateFromPsd WRITE setCreateFromPsd NOTIFY createFromPsdChanged)
    Q_PROPERTY(int backgroundIndex READ getBackgroundIndex WRITE setBackgroundIndex NOTIFY backgroundIndexChanged)
    Q_PROPERTY(bool wigglyDraw READ getWigglyDraw WRITE setWigglyDraw NOTIFY wigglyDrawChanged)
    Q_PROPERTY(bool isAnimDraft READ getIsAnimDraft WRITE setIsAnimDraft NOTIFY isAnimDraftChanged)
    Q_PROPERTY(int animFrameRate READ getAnimFrameRate WRITE setAnimFrameRate NOTIFY animFrameRateChanged)
    Q_PROPERTY(float animTimeSec READ getAnimTimeSec WRITE setAnimTimeSec NOTIFY animTimeSecChanged)
    Q_PROPERTY(QString colorSpace READ getColorSpace WRITE setColorSpace NOTIFY colorSpaceChanged)

public:
    explicit NewDraftParamsModel(QObject* parent = nullptr);

    // A float written to an integer field, truncated toward zero and held
    // inside the int range; null for NaN, which no integer stands for.
    static std::optional<int> truncatedToInt(double value);

public slots:
    float getWidth() const { return float(m_params.width); }
    void setWidth(float width);
    float getHeight() const { return float(m_params.height); }
    void setHeight(float height);
    int getUnit() const { return m_params.unit; }
    void setUnit(int unit);
    int getPPi() const { return m_params.ppi; }
    void setPPi(int ppi);
    int getType() const { return m_params.type; }
    void setType(int type);
    int getBackgroundIndex() const { return m_params.backgroundIndex; }
    void setBackgroundIndex(int index);
    QStringList getCreateFromImages() const { return m_params.createFromImages; }
    void setCreateFromImages(const QStringList& images);
    QString getCreateFromPsd() const { return m_params.createFromPsd; }
    void setCreateFromPsd(const QString& path);
    QString getCreateFromGif() const { return m_params.createFromGif; }
    void setCreateFromGif(const QString& path);
    QString getTitle() const { return m_params.title; }
    void setTitle(const QString& title);
    bool getWigglyDraw() const { return m_params.wigglyDraw; }
    void setWigglyDraw(bool on);
    bool getIsAnimDraft() const { return m_params.isAnimDraft; }
    void setIsAnimDraft(bool on);
    int getAnimFrameRate() const { return m_params.animFrameRate; }
    void setAnimFrameRate(int rate);
    float getAnimTimeSec() const { return m_params.animTimeSec; }
    void setAnimTimeSec(float seconds);
    QString getColorSpace() const { return m_params.colorSpace; }
    void setColorSpace(const QString& name);
    // The same record for the model's whole life.
    NewDraftParams* getInternalParams() { return &m_params; }

signals:
    void WidthChanged();
    void HeightChanged();
    void UnitChanged();
    void PPiChanged();
    void TypeChanged();
    void backgroundIndexChanged();
    void createFromImagesChanged();
    void createFromGifChanged();
    void createFromPsdChanged();
    void titleChanged();
    void wigglyDrawChanged();
    void isAnimDraftChanged();
    void animFrameRateChanged();
    void animTimeSecChanged();
    void colorSpaceChanged();

private:
    float unitAsFloat() const { return float(m_params.unit); }
    float ppiAsFloat() const { return float(m_params.ppi); }
    void writeUnit(float unit);
    void writePPi(float ppi);
    // Stores a float written to a pixel size; false when nothing changed.
    bool storeSize(int& field, float value);

    NewDraftParams m_params;
};

} // namespace orv::app
