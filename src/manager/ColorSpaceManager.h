#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// The colour screens' questions about colour management, forwarded to the
// engine's colour-space manager looked up at each call, with fixed answers
// when the engine has none. GUI thread.
class ColorSpaceManager : public QObject {
    Q_OBJECT

public:
    static ColorSpaceManager* instance();

    Q_INVOKABLE bool isSupportWideGamut();
    Q_INVOKABLE bool isSupportColorSpace();
    Q_INVOKABLE bool isSupportCmykColorModel();
    Q_INVOKABLE bool checkCurrentIsDisplayP3ColorSpace();
    Q_INVOKABLE bool checkCurrentIsSRGBColorSpace();
    Q_INVOKABLE bool checkCurrentIsCMYKColorSpace();
    Q_INVOKABLE QString getDefaultIccName();
    Q_INVOKABLE QString getColorSpaceShort(QString colorSpace);

private:
    ColorSpaceManager() = default;
};

} // namespace orv::app
