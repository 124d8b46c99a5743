#include "component/Network.h"

// Ordinary requests: execution on the global pool.
void Network::handle(NetworkParams* params, NetworkCallable* result)
{
    QPointer<NetworkCallable> receiver(result);
    if (receiver)
        emit receiver->start();
    params->deleteLater();
    if (receiver)
        emit receiver->finish();
}
