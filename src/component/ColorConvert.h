#pragma once

#include <QColor>
#include <QObject>

namespace orv::app {

// Between a QML colour and the packed 0xAARRGGBB value the engine takes.
class ColorConvert : public QObject {
    Q_OBJECT

public:
    explicit ColorConvert(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static QColor color(quint32 rgba);
    Q_INVOKABLE static quint32 rgba(const QColor& color);
};

} // namespace orv::app
