#pragma once

#include "helper/SettingsHelper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv::test {

// A data root of its own for one test; the previous root comes back after.
class DataRootSandbox {
public:
    DataRootSandbox() : m_saved(SettingsHelper::instance()->rootDir())
    {
        SettingsHelper::instance()->setRootDir(m_dir.path());
    }
    ~DataRootSandbox() { SettingsHelper::instance()->setRootDir(m_saved); }
    DataRootSandbox(const DataRootSandbox&) = delete;
    DataRootSandbox& operator=(const DataRootSandbox&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString config() const { return m_dir.path() + QStringLiteral("/config"); }

private:
    QTemporaryDir m_dir;
    QString m_saved;
};

// Every message Qt logs while it lives, with its level; passes nothing on.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    LogCapture()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> all() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    // The messages that begin with the given text.
    QStringList startingWith(const QString& prefix) const
    {
        QStringList found;
        for (const Line& line : all()) {
            if (line.text.startsWith(prefix))
                found << line.text;
        }
        return found;
    }
    QtMsgType typeOf(const QString& prefix) const
    {
        for (const Line& line : all()) {
            if (line.text.startsWith(prefix))
                return line.type;
        }
        return QtFatalMsg;
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QList<Line>& lines()
    {
        static QList<Line> l;
        return l;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        lines().append({type, text});
    }

    QtMessageHandler m_previous = nullptr;
};

// Folder and file permissions apply to this thread while it lives, even when
// the tests run as root: the thread's permission-override capabilities are
// set aside and restored after. Capabilities are per thread on Linux.
class PermissionsApply {
public:
    PermissionsApply()
    {
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionsApply()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

inline bool writeBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace orv::test
