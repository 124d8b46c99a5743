#pragma once

// The brushes built into the engine's resources, read straight from their
// package setting files: for tools that look at the set (the brush sheet)
// and for tests that draw every one of them. The brush library itself loads
// them through the brush manager's start-up.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Brush;

struct BuiltinBrush {
    QString packageId;
    QString packageName;
    std::shared_ptr<Brush> record;
};

// The setting resources "brushpkgs/pkg0/setting<suffix>", in the order the
// library reads them.
const QStringList& builtinBrushSettingSuffixes();

// Every brush of every setting resource, in file and array order; empty when
// the resources cannot be read.
std::vector<BuiltinBrush> readBuiltinBrushes();

// The resource paths of a record's shape and grain images (empty when the
// record names none or the name would leave its folder).
QString builtinBrushShapePath(const Brush& brush);
QString builtinBrushTexturePath(const Brush& brush);
