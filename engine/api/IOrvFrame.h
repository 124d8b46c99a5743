#pragma once

#include <functional>

class OrvRender;
class QImage;

// One frame of a draft's frame list as the main program sees it. The engine
// owns every frame object and keeps it valid until its view closes; the
// main program never deletes one. The order of the operations is part of
// the interface.
class IOrvFrame {
public:
    virtual ~IOrvFrame() = default;
    virtual int getFrameId() = 0;
    // A new render node drawing this frame's thumbnail; the caller owns it.
    virtual OrvRender* createFrameThumb() = 0;
    // A picture of the frame, delivered later on the view's async-call
    // thread, or at once with a null image when none can be made.
    virtual void getThumbImage(std::function<void(QImage&)> callback) = 0;
};
