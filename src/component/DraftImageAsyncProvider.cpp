#include "component/DraftImageAsyncProvider.h"

#include "component/AsyncImageResponse.h"
#include "component/DraftCoverStore.h"

namespace orv::app {

DraftImageAsyncProvider::DraftImageAsyncProvider(DraftCoverStore* store, const ImageFetchLimits& limits)
    : m_store(store ? store : DraftCoverStore::instance()), m_limits(limits)
{
}

DraftImageAsyncProvider::~DraftImageAsyncProvider()
{
    pool.waitForDone();
}

QQuickImageResponse* DraftImageAsyncProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    return new AsyncImageResponse(id, requestedSize, &pool, m_store, m_limits);
}

} // namespace orv::app
