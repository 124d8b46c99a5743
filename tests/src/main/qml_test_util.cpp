#include "qml_test_util.h"

#include "main/QmlRegistration.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

namespace orv::test {
namespace {

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

} // namespace

// The row's background is its commonest colour; its text, the pixel that
// stands furthest from it.
double rowContrast(const QImage& row)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            ++counts[row.pixel(x, y) | 0xFF000000u];
    if (counts.isEmpty())
        return 0;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double lb = luminance(background);
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const double l = luminance(it.key());
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

namespace {

void collect(QQuickItem* item, std::vector<QQuickItem*>& combos, std::vector<QObject*>& menus)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickComboBox") && item->isEnabled() && item->property("count").toInt() > 0)
        combos.push_back(item);
    for (QObject* child : item->children())
        if (child->inherits("QQuickMenu"))
            menus.push_back(child);
    for (QQuickItem* child : item->childItems())
        collect(child, combos, menus);
}

QString nameOf(QObject* object, const char* kind)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(kind) : object->objectName();
}

// Hovers the row, waits until it shows so, and measures it.
HoveredRow measure(QQuickWindow* window, QQuickItem* row, const std::function<bool()>& shown, const QString& name,
                   const QString& shotsFolder)
{
    HoveredRow result;
    result.popup = name;
    if (!row)
        return result;
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    result.hovered = QTest::qWaitFor([&] {
        QTest::mouseMove(window, centre.toPoint());
        return shown();
    }, 10000);
    // The row's own colours: the hover has been drawn once it shows.
    QImage shot;
    QTest::qWaitFor([&] {
        shot = window->grabWindow();
        return !shot.isNull();
    }, 10000);
    const qreal dpr = shot.devicePixelRatio();
    const QRectF area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    const QRect pixels(int(area.x() * dpr), int(area.y() * dpr), int(area.width() * dpr), int(area.height() * dpr));
    result.contrast = rowContrast(shot.copy(pixels.intersected(shot.rect())));
    if (!shotsFolder.isEmpty()) {
        QDir().mkpath(shotsFolder);
        shot.save(shotsFolder + QStringLiteral("/popup-%1.png").arg(name));
    }
    return result;
}

} // namespace

std::vector<HoveredRow> hoverEveryPopupList(QQuickWindow* window, const QString& shotsFolder)
{
    std::vector<QQuickItem*> combos;
    std::vector<QObject*> menus;
    collect(window->contentItem(), combos, menus);
    std::vector<HoveredRow> rows;
    for (QQuickItem* combo : combos) {
        QObject* popup = combo->property("popup").value<QObject*>();
        if (!popup)
            continue;
        QMetaObject::invokeMethod(popup, "open");
        QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 10000);
        auto* list = qobject_cast<QQuickItem*>(popup->property("contentItem").value<QObject*>());
        // A row other than the chosen one, when there is one.
        const int index = combo->property("currentIndex").toInt() == 0 && combo->property("count").toInt() > 1 ? 1 : 0;
        QQuickItem* row = nullptr;
        if (list)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        rows.push_back(measure(window, row, [&] { return combo->property("highlightedIndex").toInt() == index; },
                               nameOf(combo, "comboBox"), shotsFolder));
        QMetaObject::invokeMethod(popup, "close");
        QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10000);
    }
    for (QObject* menu : menus) {
        QMetaObject::invokeMethod(menu, "open");
        if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 10000))
            continue;
        QQuickItem* first = nullptr;
        for (int i = 0; i < menu->property("count").toInt() && !first; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item && item->isEnabled() && item->inherits("QQuickMenuItem"))
                first = item;
        }
        // A menu with nothing it can do now (one that acts on the row it was
        // opened from) has no row to point at.
        if (first)
            rows.push_back(measure(window, first, [&] { return first->property("highlighted").toBool(); },
                                   nameOf(menu, "menu"), shotsFolder));
        QMetaObject::invokeMethod(menu, "close");
        QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 10000);
    }
    return rows;
}

void setDarkTheme(QQmlEngine& engine, bool dark)
{
    static const QByteArray kSwitch = "import QtQuick\nimport OrvKit\nQtObject { function set(d) { KitTheme.dark = d } }";
    const auto theme = createQml(engine, kSwitch);
    if (theme)
        callQml(theme.get(), "set", {dark});
}

void expectReadablePopupLists(QQmlEngine& engine, QQuickWindow* window, const QString& name, size_t atLeast)
{
    const QString artifacts = qEnvironmentVariable("ORV_TEST_ARTIFACTS");
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark theme" : "light theme");
        setDarkTheme(engine, dark);
        const QString shots =
            artifacts.isEmpty() ? QString() : artifacts + QLatin1Char('/') + name + (dark ? "-dark" : "-light");
        const auto rows = hoverEveryPopupList(window, shots);
        EXPECT_GE(rows.size(), atLeast);
        for (const auto& row : rows) {
            EXPECT_TRUE(row.hovered) << row.popup.toStdString();
            // Enough for small text by the usual rule.
            EXPECT_GE(row.contrast, 4.5) << row.popup.toStdString();
        }
    }
    setDarkTheme(engine, true);
}

} // namespace orv::test
