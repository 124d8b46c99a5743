#pragma once

// A source of rendered frames for the animation exports. The export task
// that receives one owns it and deletes it when it ends. The order of the
// operations is fixed.
template <typename Image>
class IBitmapProvider {
public:
    virtual ~IBitmapProvider() = default;
    virtual bool hasNext() = 0;
    virtual int count() = 0;
    virtual Image next() = 0;
    virtual bool hasBefore() = 0;
    virtual Image before() = 0;
    virtual void reset() = 0;
    virtual void prepare() {}
    virtual void finish() = 0;
    virtual void onFrameDone() {}
    virtual void* nativeSource() { return nullptr; }
};
