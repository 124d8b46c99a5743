#include "layer_merge_fixture.h"

#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace orv::test {

void MergeViewTest::SetUp()
{
    TreeEditTest::SetUp();
    if (HasFatalFailure())
        return;
    onRender([this] {
        enableComposition();
        OrvGLView::DraftSettings settings;
        settings.bgIsHide = true;
        view->draftSettings = settings;
    });
}

QByteArray MergeViewTest::composite()
{
    return composeFrame(view, kW, kH);
}

void MergeViewTest::showFixtureItems(bool shown)
{
    for (const char* id : {"l1", "g1", "l4"})
        item(QString::fromLatin1(id))->setVisible(shown);
}

void MergeViewTest::paintMask(LayerOrGroupItem* target, const OrvRect& rect, uint8_t value)
{
    Layer* layer = target->layer;
    ASSERT_TRUE(layer->hasMask() || layer->createMask());
    QByteArray bytes(int((rect.right - rect.left) * (rect.bottom - rect.top)), char(value));
    ASSERT_TRUE(layer->maskCanvas->setRectData(bytes.constData(), bytes.size(), &rect));
    layer->unionContentRect(rect, true);
}

void MergeViewTest::setBlend(LayerOrGroupItem* target, int mode)
{
    target->setBlendMode(mode);
    if (target->layer)
        target->layer->setBlendMode(mode);
}

int maxChannelDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 256;
    int worst = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return worst;
}

} // namespace orv::test
