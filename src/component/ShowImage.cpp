#include "component/ShowImage.h"

namespace orv::app {

ShowImage::ShowImage(QObject* parent)
    : QObject(parent)
    , provider(std::make_shared<ImageProvider::Slot>())
{
}

ImageProvider* ShowImage::createProvider() const
{
    return new ImageProvider(provider);
}

void ShowImage::sendImage(const QImage& image)
{
    provider->set(image);
    emit callQmlRefeshImg();
}

} // namespace orv::app
