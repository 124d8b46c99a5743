#pragma once

class QQmlApplicationEngine;

namespace orv::app {

// Registers every native type of the QML module "orvina" 1.0. Each type is
// listed once, in the list of QmlRegistration.cpp.
void registerQmlTypes();

// The root context's properties and the image providers of a new engine.
void setupQmlEngine(QQmlApplicationEngine& engine);

} // namespace orv::app
