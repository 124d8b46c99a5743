#pragma once

#include "component/ImageFetchLimits.h"

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

namespace orv::app {

class DraftCoverStore;

// "image://draftCoverImage/?coverUrl=...&draftId=...&version=...&radius=..." -
// draft covers with rounded corners, answered asynchronously from a pool of
// the provider's own so slow downloads never hold the engine's loaders.
class DraftImageAsyncProvider : public QQuickAsyncImageProvider {
public:
    // Without a store the process-wide cover store serves.
    explicit DraftImageAsyncProvider(DraftCoverStore* store = nullptr, const ImageFetchLimits& limits = {});
    // Waits for the running jobs.
    ~DraftImageAsyncProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    QThreadPool pool;
    DraftCoverStore* m_store;
    ImageFetchLimits m_limits;
};

} // namespace orv::app
