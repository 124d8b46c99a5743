// The display script the GUI tests run under stops its own X server and no
// other process. The server ends by itself with its last client and the
// shell reaps it at once; on a busy machine its process number is soon
// another process's, which a stop by number alone would end.

#include "test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Ends the server, then starts a process of its own under the server's
// number (chosen through the kernel's last number), and names it in $1.
constexpr char kTakeTheServersNumber[] = R"(
server=$(pgrep -P "$PPID" -x Xvfb) || exit 2
kill -KILL "$server"
for _ in $(seq 1 20000); do
  echo $((server - 1)) >/proc/sys/kernel/ns_last_pid 2>/dev/null || exit 3
  setsid sleep 300 </dev/null >/dev/null 2>&1 &
  if [ "$!" = "$server" ]; then echo "$!" >"$1"; exit 0; fi
  kill "$!"
done
exit 4
)";

bool isTheDecoy(pid_t pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == QByteArray("sleep\0" "300\0", 10);
}

} // namespace

TEST(DisplayScript, ItsStopLeavesAProcessThatTookTheEndedServersNumber)
{
    QFile lastNumber(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    if (!lastNumber.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "choosing a process number needs root";
    lastNumber.close();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString decoyFile = dir.filePath(QStringLiteral("decoy"));
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("bash"),
                 {orv::test::sourceDir() + QStringLiteral("/tests/support/xvfb/with_display.sh"),
                  dir.filePath(QStringLiteral("xvfb")), QStringLiteral("bash"), QStringLiteral("-c"),
                  QString::fromLatin1(kTakeTheServersNumber), QStringLiteral("take"), decoyFile});
    ASSERT_TRUE(script.waitForFinished(240000));
    QFile named(decoyFile);
    ASSERT_TRUE(named.open(QIODevice::ReadOnly)) << "exit " << script.exitCode();
    const pid_t decoy = pid_t(named.readAll().trimmed().toInt());
    ASSERT_GT(decoy, 0);
    const bool alive = isTheDecoy(decoy);
    if (alive)
        ::kill(decoy, SIGKILL);
    EXPECT_TRUE(alive) << "the script's stop ended process " << decoy;
}
