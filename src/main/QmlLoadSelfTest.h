#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

class QImage;
class QQmlEngine;

// Checks that the main screens compile against the registered types and that
// the web view works inside the scene. Writes "orvwebview-verification.txt"
// and "orvwebview-verification.png" into the program's folder and prints each
// report line to standard output. Runs on the GUI thread with the engine main
// prepared; returns 0 when every check passed, else 1.
int runQmlLoadSelfTest(QQmlEngine& engine);

namespace orv::app {

// The screens the self-test compiles, in order, as names under "qrc:/".
QStringList selfTestScreens();

// The same run with its two files written into outputDir instead of the
// program's folder, compiling the given screens (tests).
int runQmlLoadSelfTest(QQmlEngine& engine, const QString& outputDir,
                       const QStringList& screens = selfTestScreens());

// Where a grab of the given width is sampled: (a, a) on the web page and
// (b, a) on the overlay, scaled from the 640-pixel-wide fixture.
struct SelfTestSamplePoints {
    QPoint page;
    QPoint overlay;
};
SelfTestSamplePoints selfTestSamplePoints(int imageWidth);

// True when the page pixel is red and the overlay pixel green enough.
bool selfTestColoursRight(const QColor& page, const QColor& overlay);

// True when a grabbed image shows the red page and the green overlay at the
// sample points. A null image, or one too small to hold them, is not right.
bool selfTestCompositionRight(const QImage& image);

} // namespace orv::app
