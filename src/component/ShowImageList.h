#pragma once

#include "component/ImageListProvider.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace orv::app {

// A numbered list of pictures for the screens (the brush settings' preset
// shapes or textures), refilled in the background and read through
// "image://" + the holder's name + "/" + index.
class ShowImageList : public QObject {
    Q_OBJECT

public:
    // Where a refill takes its pictures: the brush singleton's preset shapes
    // (isShape) or textures at the size given. Runs on a pool thread.
    using PresetSource = std::function<QList<QImage>(int width, int height, bool isShape)>;

    explicit ShowImageList(QObject* parent = nullptr);
    // Waits for a refill still running.
    ~ShowImageList() override;

    // A provider over this holder's list, for one QML engine, which takes
    // ownership of it.
    ImageListProvider* createProvider() const;
    QList<QImage> images() const { return provider->snapshot(); }

    void setPresetSource(PresetSource source);
    // Blocks until every refill asked for so far has run.
    void waitForRefills();

public slots:
    // Refills the list on the global pool, after any refill still running;
    // callQmlRefeshImg follows each refill (emitted on the pool thread).
    void sendImage(int width, int height, bool isShape);

signals:
    void callQmlRefeshImg();

private:
    std::shared_ptr<ImageListProvider::Store> provider;
    QFuture<void> lastJob;
    PresetSource m_source;
};

} // namespace orv::app
