#include "component/ColorConvert.h"

namespace orv::app {

QColor ColorConvert::color(quint32 rgba)
{
    return QColor((rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff, (rgba >> 24) & 0xff);
}

quint32 ColorConvert::rgba(const QColor& color)
{
    const QColor c = color.toRgb();
    return (quint32(c.alpha()) << 24) | (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
}

} // namespace orv::app
