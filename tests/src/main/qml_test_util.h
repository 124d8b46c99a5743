#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace orv::test {

// Collects the warnings and errors Qt reports while it lives, from any
// thread, and passes nothing on to the previous handler.
class WarningLog {
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList messages() const;
    bool contains(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
};

// Creates the root object of a QML text; on failure returns null and puts
// the component's errors into errors.
std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QByteArray& qml, QString* errors = nullptr);
std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QUrl& url, QString* errors = nullptr);

// Calls a QML function of an object with up to three arguments.
QVariant callQml(QObject* object, const char* function, const QVariantList& args = {});

// Registers the program's QML types once per process, as the program does.
void registerQmlTypesOnce();

} // namespace orv::test
