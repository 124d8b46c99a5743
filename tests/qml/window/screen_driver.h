#pragma once

// Drives a live top-level QML window as a person does: finds its items by
// objectName through the visual tree and presses on them with real mouse
// events.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <functional>

namespace orv::test {

inline constexpr int kScreenDeadlineMs = 20000;

inline QQuickItem* findVisualItem(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = findVisualItem(child, name))
            return found;
    }
    return nullptr;
}

class ScreenDriver {
public:
    explicit ScreenDriver(QQuickWindow* window = nullptr) : window(window) {}

    QQuickItem* item(const QString& name) const
    {
        return window ? findVisualItem(window->contentItem(), name) : nullptr;
    }

    // Visible with every item above it, so a person can see and reach it.
    bool shows(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->width() > 0 && i->height() > 0;
    }

    QString text(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = kScreenDeadlineMs) const
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    bool waitShows(const QString& name) const { return waitFor([&] { return shows(name); }); }

    // Window coordinates of a point given in the item's own coordinates.
    QPoint at(QQuickItem* i, qreal fx, qreal fy) const
    {
        return i->mapToScene(QPointF(i->width() * fx, i->height() * fy)).toPoint();
    }

    // Scrolls the view that holds the item until the item is inside the
    // window, as a person scrolls to it.
    bool reveal(const QString& name) const
    {
        QQuickItem* i = item(name);
        if (!i)
            return false;
        for (QQuickItem* view = i->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            auto* content = view->property("contentItem").value<QQuickItem*>();
            const qreal top = i->mapToItem(content, QPointF(0, 0)).y();
            const qreal room = qMax<qreal>(0, view->property("contentHeight").toReal() - view->height());
            view->setProperty("contentY", qBound<qreal>(0, top - view->height() / 3, room));
            break;
        }
        return waitFor([&] {
            const QPointF corner = i->mapToScene(QPointF(i->width(), i->height()));
            return i->mapToScene(QPointF(0, 0)).y() >= 0 && corner.y() <= window->height();
        });
    }

    // A press and release at a point of the item, given as fractions of its size.
    bool click(const QString& name, qreal fx = 0.5, qreal fy = 0.5) const
    {
        QQuickItem* i = item(name);
        if (!i || !shows(name))
            return false;
        QTest::mouseClick(window.data(), Qt::LeftButton, {}, at(i, fx, fy));
        return true;
    }

    // A click that, when its effect does not come, is given once more, as a
    // person clicks again: on a loaded machine the window can still be
    // settling when the first press lands.
    bool clickUntil(const QString& name, const std::function<bool()>& effect) const
    {
        if (!click(name))
            return false;
        if (waitFor(effect, kScreenDeadlineMs / 4))
            return true;
        return click(name) && waitFor(effect);
    }

    // A press, a drag through steps and a release, in the item's fractions.
    bool drag(const QString& name, QPointF from, QPointF to, int steps = 8) const
    {
        QQuickItem* i = item(name);
        if (!i || !shows(name))
            return false;
        QTest::mousePress(window.data(), Qt::LeftButton, {}, at(i, from.x(), from.y()));
        for (int s = 1; s <= steps; ++s) {
            const qreal t = qreal(s) / steps;
            QTest::mouseMove(window.data(), at(i, from.x() + (to.x() - from.x()) * t,
                                               from.y() + (to.y() - from.y()) * t));
        }
        QTest::mouseRelease(window.data(), Qt::LeftButton, {}, at(i, to.x(), to.y()));
        return true;
    }

    // Saved as a test artifact when ORV_TEST_SCREENSHOTS names a folder.
    void screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("ORV_TEST_SCREENSHOTS");
        if (!folder.isEmpty() && window)
            window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QPointer<QQuickWindow> window;
};

} // namespace orv::test
