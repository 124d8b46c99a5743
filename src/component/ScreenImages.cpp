#include "component/ScreenImages.h"

#include "component/ShowImage.h"
#include "component/ShowImageList.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace orv::app {
namespace {

struct Holders {
    ShowImage* square = new ShowImage;
    ShowImage* circle = new ShowImage;
    ShowImage* triangle = new ShowImage;
    ShowImage* hue = new ShowImage;
    ShowImage* brushShape = new ShowImage;
    ShowImage* brushTex = new ShowImage;
    ShowImage* createBrushShape = new ShowImage;
    ShowImageList* imageList = new ShowImageList;
    ShowImageList* imageTexList = new ShowImageList;
};

const Holders& holders()
{
    static const Holders* const all = new Holders;
    return *all;
}

void add(QQmlEngine& engine, const QString& name, ShowImage* holder)
{
    engine.rootContext()->setContextProperty(name, holder);
    engine.addImageProvider(name, holder->createProvider());
}

void add(QQmlEngine& engine, const QString& name, ShowImageList* holder)
{
    engine.rootContext()->setContextProperty(name, holder);
    engine.addImageProvider(name, holder->createProvider());
}

} // namespace

ShowImage* squareImageProvider() { return holders().square; }
ShowImage* circleImageProvider() { return holders().circle; }
ShowImage* triangleImageProvider() { return holders().triangle; }
ShowImage* hueImageProvider() { return holders().hue; }
ShowImage* brushShapeProvider() { return holders().brushShape; }
ShowImage* brushTexProvider() { return holders().brushTex; }
ShowImage* createBrushShapeProvider() { return holders().createBrushShape; }
ShowImageList* imageListProvider() { return holders().imageList; }
ShowImageList* imageTexListProvider() { return holders().imageTexList; }

void addScreenImages(QQmlEngine& engine)
{
    add(engine, QStringLiteral("squareImageProvider"), squareImageProvider());
    add(engine, QStringLiteral("circleImageProvider"), circleImageProvider());
    add(engine, QStringLiteral("triangleImageProvider"), triangleImageProvider());
    add(engine, QStringLiteral("hueImageProvider"), hueImageProvider());
    add(engine, QStringLiteral("brushShapeProvider"), brushShapeProvider());
    add(engine, QStringLiteral("brushTexProvider"), brushTexProvider());
    add(engine, QStringLiteral("createBrushShapeProvider"), createBrushShapeProvider());
    add(engine, QStringLiteral("imageListProvider"), imageListProvider());
    add(engine, QStringLiteral("imageTexListProvider"), imageTexListProvider());
}

} // namespace orv::app
