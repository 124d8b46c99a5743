#pragma once

#include "component/ImageProvider.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace orv::app {

// A picture made by native code for the screens: handed over with
// sendImage, read through "image://" + the holder's name. GUI thread.
class ShowImage : public QObject {
    Q_OBJECT

public:
    explicit ShowImage(QObject* parent = nullptr);

    // A provider over this holder's picture, for one QML engine, which takes
    // ownership of it.
    ImageProvider* createProvider() const;
    QImage image() const { return provider->get(); }

public slots:
    void sendImage(const QImage& image);

signals:
    void callQmlRefeshImg();
    void sendPic(const QImage& image);

private:
    std::shared_ptr<ImageProvider::Slot> provider;
};

} // namespace orv::app
