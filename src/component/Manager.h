#pragma once

#include <QObject>

namespace orv::app {

// Offers the screens a way to write a marker line into the log.
class Manager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void log();
};

} // namespace orv::app
