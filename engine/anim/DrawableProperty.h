#pragma once

#include <QMap>
#include <QString>

#include <memory>

class FrameDrawable;

// One per-frame property a list applies to its drawable before handing it
// out. Kinds 0-3 (translation and scale) have no effect on an OrvDrawable;
// kind 4 appends its "pixel" value to the drawable's values.
struct DrawablePropertyEntry {
    DrawablePropertyEntry(int kind, const std::shared_ptr<const QMap<QString, float>>& values);

    int kind = 0;
    std::shared_ptr<const QMap<QString, float>> values; // may be null
};

// The key an entry of that kind reads; empty outside 0-4.
QString drawablePropertyKey(int kind);
void applyDrawableProperty(const DrawablePropertyEntry& entry, FrameDrawable* target);
bool hasProperty(const DrawablePropertyEntry& entry, const QString& key);
