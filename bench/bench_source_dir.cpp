// The benches that start the loopback servers find their scripts in the
// source tree, from the build folder two levels above the binary.

#include "test_env.h"

#include <QCoreApplication>
#include <QDir>

namespace orv::test {
QString sourceDir()
{
    const QString dir = qEnvironmentVariable("ORV_TEST_SOURCE_DIR");
    if (!dir.isEmpty())
        return dir;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../" ORV_SOURCE_FROM_BUILD));
}
} // namespace orv::test
