#include "quick_fixture.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

namespace orv::test {

void QuickTest::SetUp()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(128, 128);
    m_window->setColor(Qt::black);
    m_syncs = 0;
    m_swappedAfterSync = 0;
    // Synchronisation holds the GUI thread, so what it changed before a sync
    // began is in that sync's frame.
    QObject::connect(m_window.get(), &QQuickWindow::afterSynchronizing, m_window.get(), [this] { ++m_syncs; },
                     Qt::DirectConnection);
    QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
                     [this] { m_swappedAfterSync = m_syncs.load(); }, Qt::DirectConnection);
}

void QuickTest::TearDown()
{
    m_items.clear();
    m_window.reset();
    m_engine.reset();
}

QQuickItem* QuickTest::addQmlItem(const QByteArray& qml)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    item->setParentItem(m_window->contentItem());
    m_items.push_back(std::move(object));
    return item;
}

bool QuickTest::showAndWaitForFrame(int timeoutMs)
{
    QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get(), timeoutMs))
        return false;
    return !swapped.isEmpty() || swapped.wait(timeoutMs);
}

bool QuickTest::waitForFrame(int timeoutMs)
{
    const int synced = m_syncs.load();
    m_window->update();
    return QTest::qWaitFor([&] { return m_swappedAfterSync.load() > synced; }, timeoutMs);
}

QImage QuickTest::grab() { return m_window->grabWindow(); }

} // namespace orv::test
