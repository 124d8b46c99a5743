#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// Handed by a screen to a long-running request of the cloud draft manager,
// which reports through these signals. Code -1 marks a request that did not
// start, code 3 a failed task.
class CommonCallback : public QObject {
    Q_OBJECT

public:
    explicit CommonCallback(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void success(bool success);
    void error(int code, const QString& error);
    void taskCreated();
};

} // namespace orv::app
