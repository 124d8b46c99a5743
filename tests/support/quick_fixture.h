#pragma once

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace orv::test {

// A real QQuickWindow on the test display, rendered by the threaded render
// loop with OpenGL, on which a test puts items and waits for frames.
class QuickTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QQuickWindow* window() const { return m_window.get(); }
    QQmlEngine* engine() const { return m_engine.get(); }

    // Creates an item from QML text and puts it into the window.
    QQuickItem* addQmlItem(const QByteArray& qml);
    // Shows the window and waits until it has been exposed and rendered.
    bool showAndWaitForFrame(int timeoutMs = 10000);
    // Asks for a frame and waits until one synchronised after this call has
    // been rendered, so it shows what the GUI thread changed before it. A
    // frame already under way when the call came does not count.
    bool waitForFrame(int timeoutMs = 10000);
    // The last rendered frame, read back by the render thread.
    QImage grab();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::vector<std::unique_ptr<QObject>> m_items;
    // Counted on the render thread: synchronisations, and the count at the
    // last frame swapped.
    std::atomic<int> m_syncs{0};
    std::atomic<int> m_swappedAfterSync{0};
};

} // namespace orv::test
