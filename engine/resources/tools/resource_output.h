#pragma once
// Shared by the build tools that draw built-in resources: encoding a
// picture and writing it enciphered for the resource reader (or plain, to
// look at it).
#include "platform/aes_cipher.h"
#include "platform/engine_keys.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdio>

inline bool writeFile(const QString& path, const QByteArray& data, bool plain)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes =
        plain ? data
              : orv::platform::AesCipher::fromPassPhrase(orv::platform::EngineKeys::resourcePassPhrase()).encrypt(data);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

inline QByteArray encode(const QImage& image, const char* format, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return data;
}
