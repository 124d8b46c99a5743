#pragma once

// The stroke fixture with a filter open in pen mode over the patterned
// layer: strokes paint the filter in, the composite shows the preview.
#include "stroke_fixture.h"

#include "ActionKind.h"
#include "LayerAction.pb.h"
#include "common/TaskQueueThread.h"

#include <future>

namespace stroke_test {

class FilterPenTest : public StrokeViewTest {
protected:
    // Inverting is easy to tell apart from the pattern at every pixel.
    void openPenFilter()
    {
        google::protobuf::Any none;
        none.PackFrom(FilterAction::NoneParams());
        openPenFilter(FilterAction::OPPOSITION, none);
    }
    void openPenFilter(int type, const google::protobuf::Any& params)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->beginFilterMode(0, item);
            view->setFilterParams(0, true, true, type, params);
            view->currentToolId = TOOL_ID_Brush;
        }));
    }
    // The composite of the key as a frame shows it, GL rows.
    QByteArray composite() { return composeFrame(view, kW, kH); }
    QByteArray bytesOf(Layer* RenderAssist::*member)
    {
        QByteArray out;
        runOnRenderThread(view, [&] {
            OrvCanvas* canvas = (view->getRenderAssist(0)->*member)->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
    QByteArray strokeLayerBytes() { return bytesOf(&RenderAssist::filterLayer); }
    QByteArray previewBytes() { return bytesOf(&RenderAssist::filterWorkLayer); }
    // Waits until every IO job posted so far has run.
    void drainIo()
    {
        std::promise<void> done;
        view->context->ioThread->post([&done] { done.set_value(); });
        done.get_future().wait();
    }
    // Waits for the jobs the view queued, IO jobs included.
    void settle()
    {
        drainIo();
        runOnRenderThread(view, [] {});
    }
    bool waitForToast(const QString& text)
    {
        return QTest::qWaitFor([&] { return callback.calls().contains("showInfo:" + text); }, 10000);
    }
};

// Kinds of the steps filed under key 0, oldest first.
inline QStringList kindsOf(const std::vector<ActionFragment*>& fragments)
{
    QStringList out;
    for (const ActionFragment* f : fragments) {
        orv::action::UnwrappedEdit edit;
        orv::action::unwrapEdit(*f->action, {0, 0, 0}, &edit);
        const std::string url = edit.edit.type_url();
        out << QString::fromStdString(url.substr(url.rfind('/') + 1));
    }
    return out;
}

inline bool isInverseOf(const Pixel& shown, const Pixel& plain)
{
    return std::abs(shown.r - (255 - plain.r)) <= 1 && std::abs(shown.g - (255 - plain.g)) <= 1
        && std::abs(shown.b - (255 - plain.b)) <= 1 && shown.a == plain.a;
}

} // namespace stroke_test
