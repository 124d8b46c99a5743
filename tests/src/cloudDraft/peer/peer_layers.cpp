#include "peer_layers.h"

#include <common/DraftIOHelpder.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace orv::test::peer {

QByteArray peerLayerPixels(int side, quint32 seed)
{
    QByteArray out(qint64(side) * side * 4, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 0x9e3779b9u;
    auto* p = reinterpret_cast<uchar*>(out.data());
    for (qint64 i = 0; i < qint64(side) * side; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const uchar alpha = uchar(128 + (x >> 25));
        p[i * 4 + 0] = uchar(qMin<uint>(alpha, x & 0xff));
        p[i * 4 + 1] = uchar(qMin<uint>(alpha, (x >> 8) & 0xff));
        p[i * 4 + 2] = uchar(qMin<uint>(alpha, (x >> 16) & 0xff));
        p[i * 4 + 3] = alpha;
    }
    return out;
}

bool peerWriteLayer(const QString& path, int side, quint32 seed)
{
    QFile::remove(path);
    const QByteArray pixels = peerLayerPixels(side, seed);
    DraftIOHelpder io;
    if (!io.openForWrite(path, DraftIOHelpder::kCurrentVersion, side, side, true, false, false))
        return false;
    const int rowsPerStrip = qMax(1, qMin(side, (1 << 20) / qMax(1, side * 4)));
    bool ok = true;
    for (int y = 0; y < side && ok; y += rowsPerStrip) {
        const int rows = qMin(rowsPerStrip, side - y);
        ok = io.writeNextSection(pixels.constData() + qint64(y) * side * 4, qint64(rows) * side * 4, 0, y, side,
                                 rows)
             == 0;
    }
    io.setContentRect(OrvRect(0, 0, side, side));
    io.finishWrite();
    return ok;
}

QString peerLayerHash(const QString& path)
{
    DraftIOHelpder io;
    if (io.openForRead(path) != QLatin1String("orv"))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray size = QByteArray::number(io.width()) + 'x' + QByteArray::number(io.height()) + ';';
    hash.addData(size);
    bool any = false;
    for (DraftSection s = io.readNextSection(io.version());; s = io.readNextSection(io.version())) {
        if (s.error)
            return {};
        if (s.end)
            break;
        const QByteArray rect = QByteArray::number(s.x) + ',' + QByteArray::number(s.y) + ','
                                + QByteArray::number(s.w) + ',' + QByteArray::number(s.h) + ';';
        hash.addData(rect);
        hash.addData(QByteArrayView(s.data, s.rawSize));
        io.releaseSection(s);
        any = true;
    }
    if (!any)
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QMap<QString, QString> peerLayerHashes(const QString& layersDir)
{
    QMap<QString, QString> out;
    const QDir dir(layersDir);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(QStringLiteral("tmp_")) || name.contains(QStringLiteral("Tmp")))
            continue;
        out.insert(name, peerLayerHash(dir.filePath(name)));
    }
    return out;
}

QString peerDigest(const QMap<QString, QString>& hashes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
        hash.addData((it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace orv::test::peer
