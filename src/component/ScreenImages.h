#pragma once

class QQmlEngine;

namespace orv::app {

class ShowImage;
class ShowImageList;

// The process-wide picture holders the screens feed and show, each under
// its own name. Made on first use, never destroyed.
ShowImage* squareImageProvider();
ShowImage* circleImageProvider();
ShowImage* triangleImageProvider();
ShowImage* hueImageProvider();
ShowImage* brushShapeProvider();
ShowImage* brushTexProvider();
ShowImage* createBrushShapeProvider();
ShowImageList* imageListProvider();
ShowImageList* imageTexListProvider();

// Sets each holder as a root context property of the engine and adds a
// provider over it under the same name, in the screens' order. The engine
// owns the providers; the holders outlive it.
void addScreenImages(QQmlEngine& engine);

} // namespace orv::app
