// Build step: writes the web channel's page-side client, which Qt WebChannel
// carries in its resources, to a file for the plug-in's resources.
#include <QFile>
#include <QWebChannel>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    // Uses the library, so its resources are linked in and registered.
    QWebChannel channel;
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the web channel client is not in Qt WebChannel's resources\n");
        return 1;
    }
    const QByteArray bytes = client.readAll();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
