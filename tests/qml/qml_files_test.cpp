// Every screen file of the resource tree compiles with the program's types
// registered, without errors or warnings.
#include "main/qml_test_util.h"
#include "web_plugin.h"

#include "main/QmlRegistration.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace {

QStringList screenFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt's own modules also sit in the resource tree.
        if (path.startsWith(QStringLiteral(":/qt-project.org")) || path.startsWith(QStringLiteral(":/qt/")))
            continue;
        files << path;
    }
    files.sort();
    return files;
}

bool isSingleton(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.readAll().startsWith("pragma Singleton");
}

TEST(ScreenFiles, EachCompilesWithoutWarnings)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    // The web pages' screens use the plug-in's module, as in the program.
    ASSERT_TRUE(orv::test::loadWebViewPlugin());
    const QStringList files = screenFiles();
    ASSERT_TRUE(files.contains(QStringLiteral(":/main.qml")));
    ASSERT_TRUE(files.contains(QStringLiteral(":/draw/Draw.qml")));
    for (const QString& file : files) {
        orv::test::WarningLog log;
        QQmlEngine engine;
        orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
        QQmlComponent component(&engine);
        // A singleton is no component of its own: reach it through its folder.
        if (isSingleton(file)) {
            const QFileInfo info(file);
            component.setData("import QtQuick\nimport \"qrc" + info.absolutePath().toUtf8() +
                                  "\"\nQtObject { readonly property var instance: " +
                                  info.completeBaseName().toUtf8() + " }\n",
                              QUrl(QStringLiteral("qrc:/singleton_check.qml")));
            std::unique_ptr<QObject> instance(component.create());
            EXPECT_TRUE(instance && instance->property("instance").value<QObject*>())
                << file.toStdString() << ": " << component.errorString().toStdString();
        } else {
            component.loadUrl(QUrl(QStringLiteral("qrc") + file), QQmlComponent::PreferSynchronous);
        }
        EXPECT_FALSE(component.isError()) << file.toStdString() << ": " << component.errorString().toStdString();
        EXPECT_TRUE(log.messages().isEmpty())
            << file.toStdString() << ": " << log.messages().join(QLatin1Char('\n')).toStdString();
    }
}

// The controls a person types into, checks or drags are the kit's: its
// versions draw themselves in the theme's colours, where the bare ones take
// the style's, which read as white boxes in the program's dark screens.
TEST(ScreenFiles, UseTheKitsControlsForInput)
{
    static const QRegularExpression bare(QStringLiteral(
        R"((?<![\w.])(?:\w+\.)?(CheckBox|SpinBox|ComboBox|TextField|TextArea|Slider|RangeSlider|Switch|RadioButton)\s*\{)"));
    QStringList found;
    const QStringList files = screenFiles();
    ASSERT_TRUE(files.contains(QStringLiteral(":/home/NewCanvasDialog.qml")));
    for (const QString& file : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << file.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            const QRegularExpressionMatch match = bare.match(code);
            if (match.hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(match.captured(1));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "bare controls outside the kit:\n" << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
