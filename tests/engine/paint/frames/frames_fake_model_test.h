#pragma once

#include "DrawModel.pb.h"
#include "IOrvFrame.h"
#include "OrvGLView.h"

#include <QImage>
#include <QList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace orv::test {

// A legacy frame model over a GifAllFrameData: ids from a counter, one
// revision step per change, a thumbnail revision per frame. Frame objects
// are addresses in a private array, enough to tell them apart.
class FakeFrameModel : public OrvGLView::LegacyFrameModel {
public:
    explicit FakeFrameModel(std::initializer_list<int> ids = {}, int rate = 10)
    {
        for (int id : ids) {
            GifFrameData* f = data.add_datas();
            f->set_id(id);
            f->set_bgvisible(true);
            thumbs[id] = 1;
            nextId = std::max(nextId, id + 1);
        }
        if (data.datas_size() > 0)
            data.set_selframeid(data.datas(0).id());
        data.set_framerate(rate);
    }

    // A frame object per id that answers its id; the same object for an id
    // throughout, as the engine keeps its frame objects.
    IOrvFrame* objectOf(int id)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        std::unique_ptr<FakeFrame>& frame = objects[id];
        if (!frame)
            frame = std::make_unique<FakeFrame>(id);
        return frame.get();
    }

    Added addNewFrame(int srcFrameId, const GifFrameData& entry) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (entry.id() >= 0 && indexOf(entry.id()) >= 0)
            return {entry.id(), srcFrameId, -1, rev, thumbs[entry.id()], objectOf(entry.id())};
        const int after = srcFrameId < 0 ? data.selframeid() : srcFrameId;
        const int at = indexOf(after);
        const int index = at < 0 ? data.datas_size() : at + 1;
        GifFrameData frame = entry;
        if (frame.id() < 0)
            frame.set_id(nextId++);
        nextId = std::max(nextId, frame.id() + 1);
        *data.add_datas() = frame;
        for (int i = data.datas_size() - 1; i > index; --i)
            data.mutable_datas()->SwapElements(i, i - 1);
        thumbs[frame.id()] = 1;
        ++rev;
        return {frame.id(), after, index, rev, 1, objectOf(frame.id())};
    }
    QList<Added> addNewFramesAfter(int srcFrameId, const QList<GifFrameData>& entries) override
    {
        QList<Added> out;
        int previous = srcFrameId;
        for (const GifFrameData& entry : entries) {
            out.append(addNewFrame(previous, entry));
            previous = out.last().frameId;
        }
        return out;
    }
    Deleted deleteFrame(int frameId) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        const int index = indexOf(frameId);
        if (index < 0)
            return {};
        Deleted d;
        d.removed = std::make_shared<GifFrameData>(data.datas(index));
        d.index = index;
        data.mutable_datas()->DeleteSubrange(index, 1);
        if (data.selframeid() == frameId)
            data.set_selframeid(data.datas_size() ? data.datas(std::max(index - 1, 0)).id() : 0);
        d.selectedFrameId = data.selframeid();
        d.revision = ++rev;
        return d;
    }
    DeletedMany deleteFrames(const QList<int>& frameIds) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        DeletedMany out;
        if (failDeleteFrames)
            return out;
        for (int id : frameIds) {
            const Deleted d = deleteFrame(id);
            if (d.index >= 0)
                out.removed.append({id, d.index});
        }
        out.selectedFrameId = data.selframeid();
        return out;
    }
    void moveFrame(int fromIndex, int toIndex) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        auto& list = *data.mutable_datas();
        if (fromIndex < toIndex)
            for (int i = fromIndex; i < toIndex; ++i)
                list.SwapElements(i, i + 1);
        else
            for (int i = fromIndex; i > toIndex; --i)
                list.SwapElements(i, i - 1);
        ++rev;
    }
    ThumbMarks markFrameThumbsChanged(const QList<int>& frameIds) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        ThumbMarks marks;
        marks.before = rev;
        for (int id : frameIds) {
            if (indexOf(id) >= 0)
                marks.thumbs.append({id, ++thumbs[id]});
        }
        if (!marks.thumbs.isEmpty())
            ++rev;
        marks.after = rev;
        return marks;
    }
    uint64_t bumpAllThumbs() override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (data.datas_size() == 0)
            return rev;
        for (auto& t : thumbs)
            ++t.second;
        return ++rev;
    }
    uint64_t revision() override { return rev; }
    int frameCount() override { return data.datas_size(); }
    bool frameAt(int index, GifFrameData& out) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (index < 0 || index >= data.datas_size() || failFrameAt)
            return false;
        out = data.datas(index);
        return true;
    }
    bool frameById(int frameId, GifFrameData& out) override
    {
        const int index = indexOf(frameId);
        return index >= 0 && frameAt(index, out);
    }
    bool setFrameVisibleLayers(int frameId, const GifFrameData& entry) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        const int index = indexOf(frameId);
        if (index < 0)
            return false;
        auto& map = *data.mutable_datas(index)->mutable_allvislayersinfo();
        bool same = map.size() == entry.allvislayersinfo().size();
        for (const auto& [id, info] : entry.allvislayersinfo()) {
            const auto it = map.find(id);
            same = same && it != map.end() && it->second.visible() == info.visible()
                && it->second.opacity() == info.opacity();
        }
        if (same)
            return false;
        map = entry.allvislayersinfo();
        ++rev;
        return true;
    }
    bool setSelectedFrameBackground(bool visible) override
    {
        const int index = indexOf(data.selframeid());
        if (index < 0 || data.datas(index).bgvisible() == visible)
            return false;
        data.mutable_datas(index)->set_bgvisible(visible);
        ++rev;
        return true;
    }
    int selFrameId() override { return data.selframeid(); }
    void setSelFrameId(int frameId) override { data.set_selframeid(frameId); }
    int coverPos() override { return data.coverpos(); }
    int frameRate() override { return data.framerate(); }
    void setPlaying(bool on) override { playing = on; }
    void selectedFrameChanged(int frameId) override { selectedChanges.append(frameId); }
    bool isPlaying() override { return playing; }
    void setFrameRate(int rate) override { data.set_framerate(rate); }
    void setCoverPos(int index) override { data.set_coverpos(index); }
    QList<IOrvFrame*> frameObjects() override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        QList<IOrvFrame*> out;
        for (const GifFrameData& f : data.datas())
            out.append(objectOf(f.id()));
        return out;
    }
    bool containsFrame(IOrvFrame* frame) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (const GifFrameData& f : data.datas())
            if (objectOf(f.id()) == frame)
                return true;
        return false;
    }
    uint64_t thumbRevisionOf(int frameId) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        const auto it = thumbs.find(frameId);
        return it == thumbs.end() ? 0 : it->second;
    }

    int indexOf(int id)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (int i = 0; i < data.datas_size(); ++i) {
            if (data.datas(i).id() == id)
                return i;
        }
        return -1;
    }
    // Sets a frame's entry for an item.
    void show(int frameId, const QString& itemId, bool visible, float opacity = 1.0f)
    {
        VisLayerInfo info;
        info.set_visible(visible);
        info.set_opacity(opacity);
        (*data.mutable_datas(indexOf(frameId))->mutable_allvislayersinfo())[itemId.toStdString()] = info;
    }

    std::recursive_mutex mutex;
    GifAllFrameData data;
    uint64_t rev = 0;
    std::map<int, uint64_t> thumbs;
    int nextId = 1;
    std::atomic<bool> playing{false};
    bool failFrameAt = false;
    bool failDeleteFrames = false; // deleteFrames removes nothing: the one-by-one path runs
    QList<int> selectedChanges;

private:
    class FakeFrame : public IOrvFrame {
    public:
        explicit FakeFrame(int frameId) : id(frameId) {}
        int getFrameId() override { return id; }
        OrvRender* createFrameThumb() override { return nullptr; }
        void getThumbImage(std::function<void(QImage&)> callback) override
        {
            QImage none;
            if (callback)
                callback(none);
        }
        const int id;
    };
    std::map<int, std::unique_ptr<FakeFrame>> objects;
};

} // namespace orv::test
