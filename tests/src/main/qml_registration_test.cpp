#include "main/QmlRegistration.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>

TEST(QmlRegistration, SetsUpAFreshEngine)
{
    orv::app::registerQmlTypes();
    QQmlApplicationEngine engine;
    orv::app::setupQmlEngine(engine);
    SUCCEED();
}
