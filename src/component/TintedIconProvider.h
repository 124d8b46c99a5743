#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace orv::app {

// "image://icon/<name>/<colour>" - one of the program's icons (":/icons/<name>.svg")
// drawn in the colour (hex digits, RRGGBB or AARRGGBB, no '#') at the size
// asked for. The picture is made once and kept by the engine's cache, so an
// icon costs an image instead of a tinting effect of its own. Keeps no state;
// any thread.
class TintedIconProvider : public QQuickImageProvider {
public:
    TintedIconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace orv::app
