#include "drafts_test_support.h"

#include <thread>

namespace {

using orv::test::DraftsTest;
using orv::test::blankParams;

using DraftManagerThreadsTest = DraftsTest;

// The host lists its models on one thread while its import worker adds
// drafts and the engine's IO thread deletes recycled ones.
TEST_F(DraftManagerThreadsTest, ListsStayReadableWhileOtherThreadsChangeThem)
{
    OrvFolder* root = manager->getRootFolder();
    OrvFolder* bin = manager->getRecyclebinRoot();
    OrvFolder* folder = manager->createFolder(QStringLiteral("shared"), nullptr);
    ASSERT_TRUE(folder);
    runJobs(0);

    constexpr int kRounds = 25;
    std::atomic<int> writersDone{0};
    std::atomic<int> created{0};
    std::atomic<int> deleted{0};
    std::atomic<bool> failed{false};

    std::thread importer([&] {
        for (int i = 0; i < kRounds; ++i) {
            NewDraftParams p = blankParams(QStringLiteral("import %1").arg(i));
            OrvDraft* d = manager->createDraft(&p, i % 2 ? folder : nullptr);
            if (!d) {
                failed = true;
                break;
            }
            d->setName(QStringLiteral("imported %1").arg(i));
            if (!manager->remove({}, {d}))
                failed = true;
            ++created;
        }
        ++writersDone;
    });
    std::thread deleter([&] {
        while (writersDone.load() == 0 || !manager->getRecyclebinRoot()->subDrafts().isEmpty()) {
            const QList<OrvDraft*> recycled = manager->getRecyclebinRoot()->subDrafts();
            if (recycled.isEmpty())
                continue;
            if (!manager->deleteFromDisk({}, recycled))
                failed = true;
            deleted += int(recycled.size());
        }
        ++writersDone;
    });

    while (writersDone.load() < 2) {
        for (OrvFolder* f : {root, bin, folder}) {
            for (OrvDraft* d : f->subDrafts()) {
                // Entities leave the lists but stay valid for their holders.
                if (d->getId().isEmpty() || d->getName().isEmpty() || d->getParentFolder() == nullptr)
                    failed = true;
            }
            f->subFolders();
        }
        manager->getDraftById(QStringLiteral("none"));
    }
    importer.join();
    deleter.join();

    EXPECT_FALSE(failed.load());
    EXPECT_EQ(created.load(), kRounds);
    EXPECT_EQ(deleted.load(), kRounds);
    EXPECT_TRUE(root->subDrafts().isEmpty());
    EXPECT_TRUE(bin->subDrafts().isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 0);
}

} // namespace
