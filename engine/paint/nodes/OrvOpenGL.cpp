// The device-information node and its factory.
#include "OrvOpenGL.h"

#include "EngineLogging.h"
#include "GLCapabilities.h"
#include "OrvEngine.h"
#include "PaintEngine.h"

#include <QOpenGLContext>

void OrvOpenGL::initializeGL()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid()) {
        qCInfo(lcOrvEngine).noquote() << "OrvOpenGL::initializeGL skipped: no valid OpenGL context";
        return;
    }
    initializeOpenGLFunctions();
    probeGLCapabilities(this);
    PaintEngine::recordOpenglDeviceInfo(this);
}

void OrvOpenGL::render(const RenderState*) {}

OrvRender* OrvEngine::createRenderFroDeviceInfo()
{
    if (!QOpenGLContext::currentContext()) {
        qCInfo(lcOrvEngine).noquote() << "createRenderFroDeviceInfo context=null";
        return nullptr;
    }
    return new OrvOpenGL();
}
