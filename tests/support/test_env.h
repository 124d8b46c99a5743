#pragma once

#include <QFileInfo>
#include <QString>

namespace orv::test {
// The temporary folder that is the test process's HOME and working folder.
QString workDir();
// The source tree, for fixtures kept beside the tests.
QString sourceDir();
// The build tree: the one CTest names, else the one this binary sits in
// (<build>/tests/bin) when it is run by hand.
QString binaryDir();
// A file the build makes, given by its path inside the build tree.
QString builtFile(const char* relative);

// Debian's own interpreter (it carries the python3-* packages the tests use),
// else the first on the PATH. Also skips the shims version managers put in
// front of it, which cost a dozen processes per run.
inline QString python3Program()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(debian) ? debian : QStringLiteral("python3");
}
} // namespace orv::test
