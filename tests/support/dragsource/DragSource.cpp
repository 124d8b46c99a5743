// A second program on the walk's display that drags what another program
// would: files, a picture, text, HTML or web addresses. It shows a small
// window; once a button is pressed in it and the pointer moves, it starts a
// real drag with the data its arguments name, as a file manager or a
// browser does. It stays until its input closes: the program that took the
// drop reads the data from it after the drop, as from a file manager that
// is still running.
//
//   orv_drag_source --at X,Y [--url U]... [--text T] [--html H] [--image FILE]
//
// It says on its output, one line each: "shown" once its window is on the
// screen, "started" when the drag began, "accepted" each time the program
// under the pointer takes the drop, and "finished action=<n>" at the end
// (n is the Qt drop action, 0 when nothing took it).
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include <unistd.h>

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Payload {
    QList<QUrl> urls;
    QString text;
    QString html;
    QImage image;
};

class SourceWindow : public QRasterWindow {
public:
    explicit SourceWindow(Payload payload)
        : m_payload(std::move(payload))
    {
        setTitle(QStringLiteral("Drag source"));
        setFlag(Qt::FramelessWindowHint);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(40, 160, 90));
    }

    void exposeEvent(QExposeEvent* event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_shown) {
            m_shown = true;
            say("shown");
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressedAt = event->position();
        m_pressed = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed || m_dragged || (event->position() - m_pressedAt).manhattanLength() < 4)
            return;
        m_dragged = true;
        // Started from the event loop, not inside the move's delivery.
        QTimer::singleShot(0, this, [this] { drag(); });
    }

private:
    void drag()
    {
        auto* data = new QMimeData;
        if (!m_payload.urls.isEmpty())
            data->setUrls(m_payload.urls);
        if (!m_payload.text.isEmpty())
            data->setText(m_payload.text);
        if (!m_payload.html.isEmpty())
            data->setHtml(m_payload.html);
        if (!m_payload.image.isNull())
            data->setImageData(m_payload.image);
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag.data(), &QDrag::actionChanged, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction)
                say("accepted");
        });
        say("started");
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(QByteArray("finished action=" + QByteArray::number(int(action))).constData());
    }

    Payload m_payload;
    QPointF m_pressedAt;
    bool m_pressed = false;
    bool m_dragged = false;
    bool m_shown = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Payload payload;
    QPoint at;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--at")) {
            const QStringList xy = value.split(QLatin1Char(','));
            at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        } else if (key == QLatin1String("--url")) {
            payload.urls << QUrl(value);
        } else if (key == QLatin1String("--text")) {
            payload.text = value;
        } else if (key == QLatin1String("--html")) {
            payload.html = value;
        } else if (key == QLatin1String("--image")) {
            payload.image = QImage(value);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(key));
            return 2;
        }
    }
    SourceWindow window(payload);
    window.setGeometry(QRect(at, QSize(160, 120)));
    window.show();
    // Ends when the walk closes its input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
