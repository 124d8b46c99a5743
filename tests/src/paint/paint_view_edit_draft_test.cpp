// The canvas item tells the cloud sync which draft it holds: from the open
// request until the engine reports the close (or the item goes).
#include "../manager/store_fixture.h"

#include "component/DraftModel.h"
#include "paint/OrvPaintView.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

namespace {

using orv::app::OrvPaintView;

class PaintViewEditDraftTest : public orv::test::DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        m_saved = OrvPaintView::laterHooks();
        OrvPaintView::laterHooks().editDraftChanged = [this](const QString& id, bool open) {
            calls.append({id, open});
        };
    }
    void TearDown() override
    {
        OrvPaintView::laterHooks() = m_saved;
        DraftStoreTest::TearDown();
    }

    QVector<QPair<QString, bool>> calls;

private:
    OrvPaintView::LaterHooks m_saved;
};

TEST_F(PaintViewEditDraftTest, OpenAndCloseTellTheHookOnce)
{
    orv::app::DraftModel* first = newDraft(QStringLiteral("first"));
    orv::app::DraftModel* second = newDraft(QStringLiteral("second"));
    ASSERT_TRUE(first && second);
    ASSERT_FALSE(first->getId().isEmpty());
    {
        OrvPaintView item;
        item.openDraft(first);
        EXPECT_EQ(calls, (QVector<QPair<QString, bool>>{{first->getId(), true}}));
        // Asked again for the same draft: nothing new.
        item.openDraft(first);
        EXPECT_EQ(calls.size(), 1);
        // A failed close keeps the draft open.
        item.callbacks()->onCloseOver(false, QString());
        EXPECT_EQ(calls.size(), 1);
        item.callbacks()->onCloseOver(true, QString());
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls.at(1), qMakePair(first->getId(), false));

        item.openDraft(first);
        // Another draft in the same item: the first is closed first.
        item.openDraft(second);
        ASSERT_EQ(calls.size(), 5);
        EXPECT_EQ(calls.at(3), qMakePair(first->getId(), false));
        EXPECT_EQ(calls.at(4), qMakePair(second->getId(), true));
    }
    // The item went without a close report.
    ASSERT_EQ(calls.size(), 6);
    EXPECT_EQ(calls.at(5), qMakePair(second->getId(), false));
}

} // namespace
