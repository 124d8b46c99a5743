#include "qml_test_util.h"

#include "main/QmlRegistration.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <mutex>

namespace orv::test {
namespace {
QMutex g_mutex;
QStringList g_messages;
} // namespace

WarningLog::WarningLog()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    m_previous = qInstallMessageHandler(&WarningLog::handler);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(m_previous);
}

void WarningLog::handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&g_mutex);
    g_messages << message;
}

QStringList WarningLog::messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

bool WarningLog::contains(const QString& text) const
{
    const QStringList all = messages();
    for (const QString& m : all) {
        if (m.contains(text))
            return true;
    }
    return false;
}

namespace {
std::unique_ptr<QObject> finish(QQmlComponent& component, QString* errors)
{
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    if (!object && errors)
        *errors = component.errorString();
    return object;
}
} // namespace

std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QByteArray& qml, QString* errors)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    return finish(component, errors);
}

std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QUrl& url, QString* errors)
{
    QQmlComponent component(&engine, url);
    return finish(component, errors);
}

QVariant callQml(QObject* object, const char* function, const QVariantList& args)
{
    QVariant result;
    bool called = false;
    switch (args.size()) {
    case 0:
        called = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
        break;
    case 1:
        called = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]));
        break;
    case 2:
        called = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]),
                                           Q_ARG(QVariant, args[1]));
        break;
    case 3:
        called = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]),
                                           Q_ARG(QVariant, args[1]), Q_ARG(QVariant, args[2]));
        break;
    default:
        break;
    }
    return called ? result : QVariant(QStringLiteral("<call failed>"));
}

void registerQmlTypesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
}

} // namespace orv::test
