#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Facts about the computer that the Windows build reads from the registry.
// Stateless apart from the folders tests point it at; callable from any
// thread.
class SysInfo : public QObject {
    Q_OBJECT

public:
    static QString systemManufacturer();
    static QString systemProductName();
    // A value of the BIOS description ("SystemManufacturer",
    // "SystemProductName"); empty when unknown.
    static QString readBiosString(const QString& name);

    // "CurrentBuildNumber" of the Windows version; -1 when the system has
    // none, as on Linux.
    static int currentBuildNumber();

    // Where the BIOS texts are read (default /sys/class/dmi/id); empty
    // restores the default.
    static void setBiosFolder(const QString& folder);
    // Overrides the build number the system reports (tests); nullopt
    // restores the system's own.
    static void overrideCurrentBuildNumber(std::optional<int> build);
};
