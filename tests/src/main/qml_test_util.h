#pragma once

#include "helper/SettingsHelper.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

class QQuickWindow;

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

// One pop-up list of a window opened with the pointer over a row:
// how far the row's text stands from its background (a contrast ratio of
// relative luminances, 1 for none, 21 for black on white).
struct HoveredRow {
    QString popup;      // the list's control: its object name, else its kind
    double contrast = 0;
    bool hovered = false; // the row took the pointer
};

// The contrast of a list row's text with its background, by the usual
// rule: the row's commonest colour is its background, the pixel furthest
// from it its text.
double rowContrast(const QImage& row);

// Opens each visible combo box and menu of the window in turn, moves the
// pointer over a row (a combo box's first one not chosen, a menu's first
// enabled item) and measures the row; pictures go to
// `shotsFolder` when it is not empty.
std::vector<HoveredRow> hoverEveryPopupList(QQuickWindow* window, const QString& shotsFolder);

// Switches the theme of the engine's screens, as the settings window does.
void setDarkTheme(QQmlEngine& engine, bool dark);

// Checks every pop-up list of the window in the dark and the light theme:
// each row under the pointer took it and reads at 4.5 to 1 or better.
// `name` names the pictures' folder below the run's artifacts.
void expectReadablePopupLists(QQmlEngine& engine, QQuickWindow* window, const QString& name, size_t atLeast);

// The program's data folder moved to a test's own for the scope, and back
// after: the configuration files a test writes land there.
class ScopedDataRoot {
public:
    explicit ScopedDataRoot(const QString& path)
        : m_saved(SettingsHelper::instance()->rootDir())
    {
        SettingsHelper::instance()->setRootDir(path);
    }
    ~ScopedDataRoot() { SettingsHelper::instance()->setRootDir(m_saved); }
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

private:
    QString m_saved;
};

} // namespace orv::test
