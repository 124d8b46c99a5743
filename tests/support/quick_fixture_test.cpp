#include "quick_fixture.h"

#include <QSGRendererInterface>
#include <QThread>

#include <atomic>

using orv::test::QuickTest;

// Shows a window with a coloured item and grabs a pixel of the rendered frame.
TEST_F(QuickTest, ColouredItemIsRendered)
{
    QQuickItem* item = addQmlItem(
        "import QtQuick\nRectangle { x: 16; y: 16; width: 64; height: 32; color: '#20c040' }");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(showAndWaitForFrame());
    EXPECT_EQ(window()->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

    const QImage frame = grab();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(QColor(frame.pixel(40, 30)), QColor(0x20, 0xc0, 0x40));
    EXPECT_EQ(QColor(frame.pixel(100, 100)), QColor(Qt::black));
}

TEST_F(QuickTest, RendersOnItsOwnThread)
{
    std::atomic<QThread*> renderThread{nullptr};
    QObject::connect(window(), &QQuickWindow::beforeRendering, window(),
                     [&] { renderThread = QThread::currentThread(); }, Qt::DirectConnection);
    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_NE(renderThread.load(), nullptr);
    EXPECT_NE(renderThread.load(), QThread::currentThread());
}
