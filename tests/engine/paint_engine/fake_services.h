#pragma once

// Stand-ins for the brush library and the engine database, installed into
// the engine's service seams by the tests.

#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <QHash>
#include <QMutex>

#include <deque>
#include <memory>

class BrushWraper {
public:
    Brush* brush = nullptr;
    int toolType = 0;
    BrushWraper* dual = nullptr;
    BrushWraper* parent = nullptr;
    BrushWraper* stroke = nullptr;
    int flag = 0;
};

class FakeBrushLibrary : public BrushLibrary {
public:
    // First brush per tool type; a wrapper without a record stands for an
    // empty slot.
    std::map<int, BrushWraper*> firstOfType;
    std::vector<int> askedTypes;
    std::deque<BrushWraper> scratch;

    BrushWraper* getFirstBrushOfType(int toolType) override
    {
        askedTypes.push_back(toolType);
        auto it = firstOfType.find(toolType);
        return it == firstOfType.end() ? nullptr : it->second;
    }
    Brush* brushOf(BrushWraper* w) override { return w ? w->brush : nullptr; }
    void setToolType(BrushWraper* w, int toolType) override { w->toolType = toolType; }
    BrushWraper* newScratchWrapper() override { return &scratch.emplace_back(); }
    void resetScratchWrapper(BrushWraper* w, int toolType, Brush* brush, BrushWraper* parent) override
    {
        *w = BrushWraper{brush, toolType, nullptr, parent, nullptr, 1};
    }
    void setDualWrapper(BrushWraper* main, BrushWraper* dual) override { main->dual = dual; }
    void setStrokeWrapper(BrushWraper* main, BrushWraper* stroke) override { main->stroke = stroke; }
    bool needSmearRender(int brushType, const Brush*, bool, bool flag) override { return brushType == 1 || flag; }
    std::string brushTexturePath(const Brush* b) override { return "default/" + b->texpath(); }
    std::string brushMaskTexturePath(const Brush* b) override { return "default/" + b->masktexpath(); }
};

class MemoryKeyValueStore : public KeyValueStore {
public:
    QString getKeyValue(const QString& key) override
    {
        QMutexLocker lock(&mutex);
        return values.value(key);
    }
    void setKeyValue(const QString& key, const QString& value) override
    {
        QMutexLocker lock(&mutex);
        values.insert(key, value);
    }
    QMutex mutex;
    QHash<QString, QString> values;
};
