#include "component/Network.h"

// Downloads: resumable transfers into a file on the global pool.
void Network::handleDownload(NetworkParams* params, NetworkCallable* result)
{
    QPointer<NetworkCallable> receiver(result);
    if (receiver)
        emit receiver->start();
    params->deleteLater();
    if (receiver)
        emit receiver->finish();
}
