#include "main/QmlRegistration.h"

#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace orv::app {
namespace {

// One helper per kind of registration, so that each type is one line of the
// list below.

// QML creates it with its default constructor.
template <typename T>
void creatable(const char* name)
{
    qmlRegisterType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name);
}

// Named for QML, which only receives instances from native code.
template <typename T>
void handedOver(const char* name)
{
    qmlRegisterUncreatableType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name, QString());
}

// Uncreatable; carries the enumerations of a class under a name of its own.
void enumHolder(const QMetaObject& meta, const char* name, const char* reason)
{
    qmlRegisterUncreatableMetaObject(meta, kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name,
                                     QString::fromLatin1(reason));
}

enum class Owner { QmlEngine, Native };

// The class's process-wide instance. Left without a parent and an ownership
// mark, it belongs to the QML engine, which deletes it at the end of main.
template <typename T>
void singleton(const char* name, Owner owner = Owner::QmlEngine)
{
    qmlRegisterSingletonType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name,
                                [owner](QQmlEngine*, QJSEngine*) -> QObject* {
                                    T* object = T::instance();
                                    if (owner == Owner::Native)
                                        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
                                    return object;
                                });
}

} // namespace

QUrl launcherUrl(StartMode mode)
{
    return QUrl(mode == StartMode::CrashPrompt ? QStringLiteral("qrc:/App2.qml") : QStringLiteral("qrc:/App.qml"));
}

void registerQmlTypes()
{
    // Types and enumeration holders, in the module's order.
    enumHolder(SettingsHelper::staticMetaObject, "CrashPrompt", "Enum values only");

    // Singletons come after every type: some names are registered as a
    // creatable type first and then, under the same name, as the singleton
    // the screens use.
}

void setupQmlEngine(QQmlEngine& engine, StartMode mode)
{
    QQmlContext* root = engine.rootContext();
    // The shared objects live for the whole process; the engine never owns
    // them. "Network" takes its place between these two.
    root->setContextProperty(QStringLiteral("SettingsHelper"), SettingsHelper::instance());
    root->setContextProperty(QStringLiteral("UserHelper"), UserHelper::instance());
    root->setContextProperty(QStringLiteral("AppInfo"), AppInfo::instance());
    if (mode == StartMode::CrashPrompt)
        return;

    // Here follow the image holders, each with its provider under the same
    // name, then the draft-cover and the rounded-image providers.
}

} // namespace orv::app
