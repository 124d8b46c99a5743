#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// Writes a grey copy of a picture into the program's copy folder, for the
// reference panel.
class WhiteBlackFilter : public QObject {
    Q_OBJECT

public:
    explicit WhiteBlackFilter(QObject* parent = nullptr) : QObject(parent) {}

    // Takes a path or a file URL; answers the copy's file URL, or an empty
    // text when the picture cannot be read or the copy cannot be written.
    Q_INVOKABLE QString grayScaleImage(const QString& path);
};

} // namespace orv::app
