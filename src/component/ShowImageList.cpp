#include "component/ShowImageList.h"

#include "manager/BrushStoreManager.h"

#include <IOrvBrushManager.h>

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace orv::app {
namespace {

QList<QImage> brushPresets(int width, int height, bool isShape)
{
    BrushManager* brushes = BrushManager::instance();
    const QList<OrvPresetImage*> presets =
        isShape ? brushes->getPresetShape(width, height) : brushes->getPresetTexture(width, height);
    QList<QImage> images;
    images.reserve(presets.size());
    for (const OrvPresetImage* preset : presets)
        images << (preset ? preset->image : QImage());
    return images;
}

} // namespace

ShowImageList::ShowImageList(QObject* parent)
    : QObject(parent)
    , provider(std::make_shared<ImageListProvider::Store>())
    , lastJob(QtFuture::makeReadyFuture())
    , m_source(&brushPresets)
{
}

ShowImageList::~ShowImageList()
{
    waitForRefills();
}

ImageListProvider* ShowImageList::createProvider() const
{
    return new ImageListProvider(provider);
}

void ShowImageList::setPresetSource(PresetSource source)
{
    waitForRefills();
    m_source = source ? std::move(source) : PresetSource(&brushPresets);
}

void ShowImageList::waitForRefills()
{
    lastJob.waitForFinished();
}

void ShowImageList::sendImage(int width, int height, bool isShape)
{
    // Chained rather than waited for: the GUI thread never blocks on a
    // refill, and refills still run one after the other, in order.
    QPointer<ShowImageList> self(this);
    auto job = [self, store = provider, source = m_source, width, height, isShape] {
        if (!self)
            return;
        store->replace(source(width, height, isShape));
        // Told on the list's own thread, where QML listens. The list waits
        // for its jobs before it goes, and a queued call dies with it.
        ShowImageList* list = self.data();
        QMetaObject::invokeMethod(list, [list] { emit list->callQmlRefeshImg(); }, Qt::QueuedConnection);
    };
    lastJob = lastJob.then(QtFuture::Launch::Async, job);
}

} // namespace orv::app
