#pragma once

#include <QString>

// Engine-wide facts that the static API reports and the canvas view feeds.
namespace orv::info {

// "draft: " and the open draft's id; empty id clears the line.
void setOpenDraftId(const QString& draftId);
QString openDraftLine();

// The OpenGL version read by OrvEngine::checkOpenGLSupport; 0.0 before.
struct GLVersion {
    int major = 0;
    int minor = 0;
};
GLVersion startupGLVersion();

// Whether a device may run the engine: Glenfly Arise1020 never, Zhaoxin
// and Moore Threads devices only from OpenGL 4.1 on. Logs a refusal.
bool acceptOpenGLDevice(const QString& renderer, const QString& vendor, int major, int minor);

// The indented JSON text the host keeps as its GL dictionary.
QString buildGLDictionaryText();

// The user's text for a refused canvas view by its code (1 to 4); code 4
// names the OpenGL version.
QString createPaintErrorText(int code, int glMajor, int glMinor);

} // namespace orv::info
