#pragma once

#include "main/QmlRegistration.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QTranslator;

// The decisions main takes from its command line, its exit code and the
// system, each a plain function so it can be checked without a process.
namespace orv::app {

inline constexpr char kCrashedMark[] = "-crashed=";
inline constexpr char kBenchmarkSwitch[] = "--benchmark-brush-settings";
inline constexpr char kSelfTestSwitch[] = "--verify-orvwebview";
inline constexpr char kNewFolderArgument[] = "-newFolder=";
inline constexpr char kFixDataArgument[] = "-fixData";

// Exit codes with which a screen asks for a new start.
inline constexpr int kExitRestartNewFolder = 931;
inline constexpr int kExitRestartFixData = 932;
inline constexpr int kExitRestart = 777;

// Crash-prompt mode only when argument 1 holds "-crashed=" anywhere.
StartMode chooseStartMode(const QStringList& arguments);

// What normal mode runs instead of the launcher. Only whole arguments count;
// the benchmark wins over the self-test.
enum class StartTool { Launcher, BrushSettingsBenchmark, QmlLoadSelfTest };
StartTool chooseStartTool(const QStringList& arguments);

// True when argument 1 opens the data-folder move or repair: that start
// only copies the data folder and must leave its databases alone.
bool startMovesData(const QStringList& arguments);

// The arguments of the new process for an exit code, or nothing when the
// code asks for no restart.
std::optional<QStringList> restartArguments(int exitCode, const QUrl& newFolder);

// Environment values main writes before the application object exists, in
// order: the fixed ones of its first line, then those that depend on the
// settings. The Windows platform value is left out elsewhere: it names a
// platform plug-in that only exists there and would stop Qt from starting.
using EnvironmentTable = QList<QPair<QByteArray, QByteArray>>;
EnvironmentTable earlyEnvironment();
EnvironmentTable displayEnvironment(const QString& fontDpi);
void applyEnvironment(const EnvironmentTable& table);

// Whether "openssl" becomes the active TLS back end.
bool wantsOpenSsl(bool forceOpenSsl, const QStringList& availableBackends);
// True only when the image formats hold both "heic" and "heif".
bool heicSupported(const QList<QByteArray>& formats);

// Where the translations of this build are kept: beside the program, so a
// start from any working folder (a detached restart too) finds them.
QString translationFolder(const QString& programFolder);
// Tries "orvina_<locale>" for each user-interface language in order, with
// Qt's fallback of cutting the name back at each "_"; returns the file that
// loaded, or an empty text when none did. With none of the languages
// there, the screens show their own English, and "orvina_en" gives the
// English of the engine's and the services' Chinese texts: it loads, and
// *screensOwn (when given) says so.
QString loadTranslation(QTranslator& translator, const QStringList& uiLanguages, const QString& folder,
                        bool* screensOwn = nullptr);

// The web view plug-in's file in the program's folder, named as this
// platform names shared libraries.
QString webViewLibraryPath(const QString& programFolder);

} // namespace orv::app
