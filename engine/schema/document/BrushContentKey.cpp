#include "BrushContentKey.h"

#include <QCryptographicHash>

namespace orv::schema {
namespace {

void clearLibraryFields(Brush& brush)
{
    brush.clear_creator();
    brush.clear_name();
    brush.clear_iconpath();
    brush.clear_pkgid();
    brush.set_sortindex(0);
}

} // namespace

QString brushContentKey(const Brush& brush)
{
    Brush copy(brush);
    clearLibraryFields(copy);
    if (copy.has_dualbrush())
        clearLibraryFields(*copy.mutable_dualbrush());
    const std::string bytes = copy.SerializePartialAsString();
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

QString addStrokeBrush(BrushData& brushes, const Brush& brush)
{
    const QString key = brushContentKey(brush);
    const std::string mapKey = key.toStdString();
    auto& map = *brushes.mutable_brushinfos();
    if (map.find(mapKey) == map.end()) {
        BrushInfo& entry = map[mapKey];
        *entry.mutable_brush() = brush;
        entry.set_brushcount(1);
    }
    return key;
}

void clearUnusedImagePaths(Brush& brush)
{
    if (!brush.usetex())
        brush.clear_texpath();
    if (!brush.useshape())
        brush.clear_masktexpath();
    if (brush.has_dualbrush())
        clearUnusedImagePaths(*brush.mutable_dualbrush());
    if (brush.has_strokebrush())
        clearUnusedImagePaths(*brush.mutable_strokebrush());
}

} // namespace orv::schema
