#pragma once

#include <QImage>
#include <QString>

class PaintContext;
class OrvCanvas;

// Reads a PSD file into the draft being created, or writes the open draft
// out as a PSD file. One object serves one call, on the IO thread.
class PsdHelper {
public:
    PsdHelper(PaintContext* context, const QString& path);

    // False with message() set on failure; false with an empty message when
    // the loading task was stopped.
    bool read();
    // composite: the captured canvas, 4 bytes a pixel. scratch: the view's
    // canvas through which layer pixels are read back; cleared at the end.
    bool write(int flag, QImage& composite, OrvCanvas* scratch);

    // The host's light-table opacity, recorded in the imported draft's first action.
    void setLightTableOpacity(float opacity) { m_lightTableOpacity = opacity; }

    QString message() const { return m_message; }
    // After a successful read: what of the file could not be read (layer
    // channels imported empty), one line each; empty when nothing was lost.
    QString notice() const { return m_notice; }
    QString path() const { return m_path; }

private:
    PaintContext* m_context = nullptr;
    QString m_message;
    QString m_notice;
    QString m_path;
    float m_lightTableOpacity = 0.0f;
};
