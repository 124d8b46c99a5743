#pragma once

#include "helper/SettingsHelper.h"

#include "OrvEngine.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orv::test {

// A home folder and a per-user data folder of their own for one test, with
// the application name the program runs under. Restores everything after.
class SettingsSandbox {
public:
    SettingsSandbox()
        : m_oldHome(qgetenv("HOME")), m_oldDataHome(qgetenv("XDG_DATA_HOME")),
          m_oldApp(QCoreApplication::applicationName()), m_oldOrg(QCoreApplication::organizationName()),
          m_oldRoot(OrvEngine::getWorkRootPath())
    {
        QDir().mkpath(home());
        QDir().mkpath(dataHome());
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("OrvinaPro"));
    }

    ~SettingsSandbox()
    {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        QCoreApplication::setApplicationName(m_oldApp);
        QCoreApplication::setOrganizationName(m_oldOrg);
        OrvEngine::setWorkRootPath(m_oldRoot);
    }

    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString defaultRoot() const { return dataHome() + QStringLiteral("/OrvinaPro"); }
    QString bootstrapFile() const { return home() + QStringLiteral("/.orvina.ini"); }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // One start of the program: a fresh store initialised as main does.
    std::unique_ptr<SettingsHelper> start(const QString& program = QStringLiteral("/opt/orvina/bin/orvina"),
                                          int screenHeight = -1) const
    {
        auto helper = std::make_unique<SettingsHelper>(screenHeight);
        QByteArray arg0 = program.toUtf8();
        std::vector<char*> argv{arg0.data(), nullptr};
        helper->init(1, argv.data());
        return helper;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldDataHome;
    QString m_oldApp;
    QString m_oldOrg;
    QString m_oldRoot;
};

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace orv::test
