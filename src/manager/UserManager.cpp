#include "manager/UserManager.h"

namespace orv::app {

UserManager::UserManager(QObject* parent) : QObject(parent) {}

UserManager* UserManager::instance()
{
    static UserManager* const manager = new UserManager();
    return manager;
}

} // namespace orv::app
