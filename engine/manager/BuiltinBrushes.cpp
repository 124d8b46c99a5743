#include "BuiltinBrushes.h"

#include "AssertsManager.h"
#include "BrushLog.h"
#include "BrushWraper.h"

#include "BrushModel.pb.h"

#include <QJsonArray>
#include <QJsonObject>

const QStringList& builtinBrushSettingSuffixes()
{
    static const QStringList suffixes = {QString(), "1", "9", "2", "3", "4", "5", "6", "7",
                                         "8", "14", "10", "11", "13", "12", "15", "16", "17"};
    return suffixes;
}

std::vector<BuiltinBrush> readBuiltinBrushes()
{
    std::vector<BuiltinBrush> out;
    for (const QString& suffix : builtinBrushSettingSuffixes()) {
        const QString path = QStringLiteral("brushpkgs/pkg0/setting") + suffix;
        const QJsonObject pkg = AssertsManager::getInstance()->readJson(path).object();
        if (pkg.isEmpty()) {
            qCWarning(lcOrvBrush).noquote() << "built-in brush package unreadable" << path;
            continue;
        }
        for (const QJsonValue& value : pkg.value(QStringLiteral("brushesDefaultJson")).toArray()) {
            std::unique_ptr<BrushWraper> wrapper(BrushWraper::fromJson(value.toObject()));
            if (!wrapper || !wrapper->brush)
                continue;
            out.push_back({pkg.value(QStringLiteral("id")).toString(), pkg.value(QStringLiteral("name")).toString(),
                           std::make_shared<Brush>(*wrapper->brush)});
        }
    }
    return out;
}

QString builtinBrushShapePath(const Brush& brush) { return getBrushMaskTexturePath(&brush); }

QString builtinBrushTexturePath(const Brush& brush) { return getBrushTexturePath(&brush); }
