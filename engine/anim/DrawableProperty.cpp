#include "DrawableProperty.h"

#include "FrameContentList.h"

DrawablePropertyEntry::DrawablePropertyEntry(int kind, const std::shared_ptr<const QMap<QString, float>>& values)
    : kind(kind)
    , values(values)
{
}

QString drawablePropertyKey(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("trans_x");
    case 1:
        return QStringLiteral("trans_y");
    case 2:
        return QStringLiteral("scale_x");
    case 3:
        return QStringLiteral("scale_y");
    case 4:
        return QStringLiteral("pixel");
    default:
        return QString();
    }
}

bool hasProperty(const DrawablePropertyEntry& entry, const QString& key)
{
    return entry.values && entry.values->contains(key);
}

void applyDrawableProperty(const DrawablePropertyEntry& entry, FrameDrawable* target)
{
    auto* drawable = dynamic_cast<OrvDrawable*>(target);
    if (!drawable)
        return;
    const QString key = drawablePropertyKey(entry.kind);
    if (key.isEmpty() || !hasProperty(entry, key))
        return;
    // Translation and scale are not applied to a drawn list.
    if (entry.kind == 4)
        drawable->values.append(new float(entry.values->value(key)));
}
