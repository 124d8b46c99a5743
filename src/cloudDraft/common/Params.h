#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// The part files of a draft folder that the cloud sync compares, uploads
// and downloads. Fixed at creation; read from any thread.
class Params : public QObject {
    Q_OBJECT
public:
    static Params* instance();

    const QString paintFile = QStringLiteral("paint.dat");
    const QString brushFile = QStringLiteral("brush.dat");
    const QString pdataFile = QStringLiteral("pdata.dat");
    const QString paintAsFile = QStringLiteral("paint_as.dat");
    const QString brushAsFile = QStringLiteral("brush_as.dat");
    const QString infoFile = QStringLiteral("info");

private:
    Params() : QObject(nullptr) {}
};

} // namespace orv::app
