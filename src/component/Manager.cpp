#include "component/Manager.h"

#include <QDebug>

namespace orv::app {

void Manager::log() { qDebug() << "log"; }

} // namespace orv::app
