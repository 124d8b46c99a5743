#pragma once

#include <QObject>
#include <QStringList>

namespace orv::app {

// The reference panel's state for the drawing screens: images or the
// canvas view, each in grey or mirrored, and the image list. Writing it
// changes only this object, never the stored draft. A write announces only
// a real change.
class DrawReferInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool openRefer READ openRefer WRITE setOpenRefer NOTIFY openReferChanged)
    Q_PROPERTY(bool switchImage READ switchImage WRITE setSwitchImage NOTIFY switchImageChanged)
    Q_PROPERTY(bool referCanvasNoColor READ referCanvasNoColor WRITE setReferCanvasNoColor
                   NOTIFY referCanvasNoColorChanged)
    Q_PROPERTY(bool referCanvasHoriFlip READ referCanvasHoriFlip WRITE setReferCanvasHoriFlip
                   NOTIFY referCanvasHoriFlipChanged)
    Q_PROPERTY(bool referImageNoColor READ referImageNoColor WRITE setReferImageNoColor
                   NOTIFY referImageNoColorChanged)
    Q_PROPERTY(bool referImageallowRot READ referImageallowRot WRITE setReferImageallowRot
                   NOTIFY referImageallowRotChanged)
    Q_PROPERTY(bool referImageHoriFlip READ referImageHoriFlip WRITE setReferImageHoriFlip
                   NOTIFY referImageHoriFlipChanged)
    Q_PROPERTY(QStringList referImages READ referImages WRITE setReferImages NOTIFY referImagesChanged)

public:
    explicit DrawReferInfo(QObject* parent = nullptr) : QObject(parent) {}

    bool openRefer() const { return m_openRefer; }
    void setOpenRefer(bool on) { store(m_openRefer, on, &DrawReferInfo::openReferChanged); }
    bool switchImage() const { return m_switchImage; }
    void setSwitchImage(bool on) { store(m_switchImage, on, &DrawReferInfo::switchImageChanged); }
    bool referCanvasNoColor() const { return m_referCanvasNoColor; }
    void setReferCanvasNoColor(bool on) { store(m_referCanvasNoColor, on, &DrawReferInfo::referCanvasNoColorChanged); }
    bool referCanvasHoriFlip() const { return m_referCanvasHoriFlip; }
    void setReferCanvasHoriFlip(bool on)
    {
        store(m_referCanvasHoriFlip, on, &DrawReferInfo::referCanvasHoriFlipChanged);
    }
    bool referImageNoColor() const { return m_referImageNoColor; }
    void setReferImageNoColor(bool on) { store(m_referImageNoColor, on, &DrawReferInfo::referImageNoColorChanged); }
    bool referImageallowRot() const { return m_referImageallowRot; }
    void setReferImageallowRot(bool on) { store(m_referImageallowRot, on, &DrawReferInfo::referImageallowRotChanged); }
    bool referImageHoriFlip() const { return m_referImageHoriFlip; }
    void setReferImageHoriFlip(bool on) { store(m_referImageHoriFlip, on, &DrawReferInfo::referImageHoriFlipChanged); }
    QStringList referImages() const { return m_referImages; }
    // Equal lists (same length, same paths in the same order) announce
    // nothing.
    void setReferImages(const QStringList& images) { store(m_referImages, images, &DrawReferInfo::referImagesChanged); }

signals:
    void openReferChanged();
    void switchImageChanged();
    void referCanvasNoColorChanged();
    void referCanvasHoriFlipChanged();
    void referImageNoColorChanged();
    void referImageallowRotChanged();
    void referImageHoriFlipChanged();
    void referImagesChanged();

private:
    template <typename T>
    void store(T& field, const T& value, void (DrawReferInfo::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    bool m_openRefer = false;
    bool m_switchImage = false;
    bool m_referCanvasNoColor = false;
    bool m_referCanvasHoriFlip = false;
    bool m_referImageNoColor = false;
    bool m_referImageallowRot = false;
    bool m_referImageHoriFlip = false;
    QStringList m_referImages;
};

} // namespace orv::app
