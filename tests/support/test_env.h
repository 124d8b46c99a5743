#pragma once

#include <QString>

namespace orv::test {
// The temporary folder that is the test process's HOME and working folder.
QString workDir();
// The source tree, for fixtures kept beside the tests.
QString sourceDir();
} // namespace orv::test
