#include "main/QmlRegistration.h"

#include <QQmlApplicationEngine>

namespace orv::app {

void registerQmlTypes()
{
}

void setupQmlEngine(QQmlApplicationEngine& engine)
{
    Q_UNUSED(engine);
}

} // namespace orv::app
