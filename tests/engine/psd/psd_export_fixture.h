#pragma once

// A view with a stored draft open, for the tests that write the draft out as
// a PSD file: work on the view's IO thread, the layer items, and the
// pixels the tests expect of them.
#include "draft_open_fixture.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "common/TaskQueueThread.h"

#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int kPsdIoWaitMs = 120000;

class PsdExportTest : public DraftOpenTest {
protected:
    // Runs fn on the view's IO thread, where the PSD writer runs, and waits.
    bool onIoThread(const std::function<void()>& fn, int timeoutMs = kPsdIoWaitMs)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([fn, done] {
            fn();
            *done = true;
        });
        return QTest::qWaitFor([&] { return done->load(); }, timeoutMs);
    }

    // Stores the layers as a draft and opens it in the view.
    void openStored(const QString& name, const std::vector<StoredLayer>& layers,
                    const std::function<void(ExportDraftInfo&, DrawData&)>& edit = {})
    {
        DraftEntity* draft = storeDraft(name, layers, edit);
        ASSERT_NE(draft, nullptr);
        ASSERT_TRUE(open(draft));
        ASSERT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    }

    // The canvas capture the export stores as the composite; it also makes
    // the view's read-back canvas that the export reads layers through.
    QImage captureCanvas()
    {
        QImage image;
        onIoThread([&] { image = view->captureBitmap(0, kW, kH, 1.0f, false, false); });
        return image;
    }

    OrvCanvas* scratch() const { return view->compositeCanvas; }
};

// The rows [top, bottom) (y down) of a full GL-ordered kW-wide buffer, cut to
// the columns [left, right), in GL order: the rectangle's bottom row first.
inline QByteArray glBlock(const QByteArray& full, int bytesPerPixel, int left, int top, int right, int bottom)
{
    QByteArray out;
    for (int glRow = kH - bottom; glRow < kH - top; ++glRow)
        out += full.mid((qsizetype(glRow) * kW + left) * bytesPerPixel, qsizetype(right - left) * bytesPerPixel);
    return out;
}

} // namespace
