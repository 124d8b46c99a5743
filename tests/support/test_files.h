// Whole-file reads for the tests' own checks.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orv::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace orv::test
