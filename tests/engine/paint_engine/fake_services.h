#pragma once

// Stand-ins for the brush library and the engine database, installed into
// the engine's service seams by the tests.

#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <QHash>
#include <QMutex>

#include <deque>
#include <memory>

// The tests' brush object. The engine treats the library's brush objects as
// opaque, so the stand-in library hands these out as BrushWraper pointers
// (engineWrapper) and reads them back (fakeWrapper); only the stand-in and
// the tests look inside.
class FakeBrushWraper {
public:
    Brush* brush = nullptr;
    int toolType = 0;
    FakeBrushWraper* dual = nullptr;
    FakeBrushWraper* parent = nullptr;
    FakeBrushWraper* stroke = nullptr;
    int flag = 0;
};

inline BrushWraper* engineWrapper(FakeBrushWraper* w) { return reinterpret_cast<BrushWraper*>(w); }
inline const BrushWraper* engineWrapper(const FakeBrushWraper* w) { return reinterpret_cast<const BrushWraper*>(w); }
inline FakeBrushWraper* fakeWrapper(BrushWraper* w) { return reinterpret_cast<FakeBrushWraper*>(w); }

class FakeBrushLibrary : public BrushLibrary {
public:
    // First brush per tool type; a wrapper without a record stands for an
    // empty slot.
    std::map<int, FakeBrushWraper*> firstOfType;
    std::vector<int> askedTypes;
    std::deque<FakeBrushWraper> scratch;

    BrushWraper* getFirstBrushOfType(int toolType) override
    {
        askedTypes.push_back(toolType);
        auto it = firstOfType.find(toolType);
        return it == firstOfType.end() ? nullptr : engineWrapper(it->second);
    }
    Brush* brushOf(BrushWraper* w) override { return w ? fakeWrapper(w)->brush : nullptr; }
    void setToolType(BrushWraper* w, int toolType) override { fakeWrapper(w)->toolType = toolType; }
    BrushWraper* newScratchWrapper() override { return engineWrapper(&scratch.emplace_back()); }
    void resetScratchWrapper(BrushWraper* w, int toolType, Brush* brush, BrushWraper* parent) override
    {
        *fakeWrapper(w) = FakeBrushWraper{brush, toolType, nullptr, fakeWrapper(parent), nullptr, 1};
    }
    void setDualWrapper(BrushWraper* main, BrushWraper* dual) override { fakeWrapper(main)->dual = fakeWrapper(dual); }
    void setStrokeWrapper(BrushWraper* main, BrushWraper* stroke) override
    {
        fakeWrapper(main)->stroke = fakeWrapper(stroke);
    }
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
