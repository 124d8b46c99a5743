#pragma once

#include <QUrl>

class QQmlEngine;

namespace orv::app {

class GlobalKeyListener;

// The module every native type of the screens belongs to.
inline constexpr char kQmlModule[] = "orvina";
inline constexpr int kQmlModuleMajor = 1;
inline constexpr int kQmlModuleMinor = 0;

// Which launcher a start opens: normal mode ("qrc:/App.qml") or the crash
// prompt ("qrc:/App2.qml"), which sees only the four shared context objects.
enum class StartMode { Normal, CrashPrompt };

// The launcher screen of a mode.
QUrl launcherUrl(StartMode mode);

// Registers every native type of the QML module "orvina" 1.0. Each type is
// listed once, in the list of QmlRegistration.cpp. Normal mode only, once per
// process, on the GUI thread, before the QML engine exists.
void registerQmlTypes();

// The root context's properties and the image providers of a new engine.
// The four shared objects come first; crash-prompt mode sets only those.
// keyListener, when given, becomes "keyListener" after the providers; it
// must outlive every screen of the engine.
void setupQmlEngine(QQmlEngine& engine, StartMode mode = StartMode::Normal,
                    GlobalKeyListener* keyListener = nullptr);

} // namespace orv::app
