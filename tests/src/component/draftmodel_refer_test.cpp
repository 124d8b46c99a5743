// The reference panel state: writes announce only real changes, and the
// tool manager fills a new state from the draft's stored settings.
#include "../manager/store_fixture.h"

#include "component/DrawReferInfo.h"
#include "manager/DraftToolManager.h"

#include <DraftEntity.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>

#include <memory>

namespace draftmodel_refer_test {

namespace {

using orv::app::DrawReferInfo;
using orv::test::DraftStoreTest;

const char* const kFlags[] = {"openRefer",         "switchImage",        "referCanvasNoColor", "referCanvasHoriFlip",
                              "referImageNoColor", "referImageallowRot", "referImageHoriFlip"};

TEST(DrawReferInfo, EachFlagAnnouncesOnlyAChange)
{
    for (const char* flag : kFlags) {
        DrawReferInfo info;
        const QMetaProperty property = info.metaObject()->property(info.metaObject()->indexOfProperty(flag));
        ASSERT_TRUE(property.isValid() && property.isWritable() && property.hasNotifySignal()) << flag;
        QSignalSpy spy(&info, property.notifySignal());
        EXPECT_FALSE(property.read(&info).toBool()) << flag;
        property.write(&info, true);
        property.write(&info, true);
        EXPECT_EQ(spy.count(), 1) << flag;
        EXPECT_TRUE(property.read(&info).toBool()) << flag;
        property.write(&info, false);
        EXPECT_EQ(spy.count(), 2) << flag;
        // No other flag moved.
        for (const char* other : kFlags) {
            if (other != flag) {
                EXPECT_FALSE(info.property(other).toBool()) << flag << " " << other;
            }
        }
    }
}

TEST(DrawReferInfo, TheImageListAnnouncesWhenLengthOrAnyPathInOrderDiffers)
{
    DrawReferInfo info;
    QSignalSpy spy(&info, &DrawReferInfo::referImagesChanged);
    const QStringList ab{QStringLiteral("/a.png"), QStringLiteral("/b.png")};
    struct Step {
        QStringList written;
        bool announced;
    };
    const Step steps[] = {
        {{}, false},
        {ab, true},
        {ab, false},
        {{QStringLiteral("/b.png"), QStringLiteral("/a.png")}, true},
        {{QStringLiteral("/b.png"), QStringLiteral("/a.png"), QStringLiteral("/c.png")}, true},
        {{QStringLiteral("/b.png"), QStringLiteral("/A.png"), QStringLiteral("/c.png")}, true},
        {{}, true},
    };
    for (const Step& s : steps) {
        spy.clear();
        info.setProperty("referImages", s.written);
        EXPECT_EQ(spy.count(), s.announced ? 1 : 0) << s.written.join(',').toStdString();
        EXPECT_EQ(info.referImages(), s.written);
    }
}

TEST(DrawReferInfo, SignalsFollowThePanelOrder)
{
    const QStringList expected{"openReferChanged",        "switchImageChanged",       "referCanvasNoColorChanged",
                               "referCanvasHoriFlipChanged", "referImageNoColorChanged", "referImageallowRotChanged",
                               "referImageHoriFlipChanged", "referImagesChanged"};
    const QMetaObject& meta = DrawReferInfo::staticMetaObject;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            names << QString::fromLatin1(meta.method(i).name());
    EXPECT_EQ(names, expected);
}

TEST_F(DraftStoreTest, ToolManagerFillsTheStateFromTheDraftAndWritesLeaveTheDraftAlone)
{
    orv::app::DraftManager::installCanvasHook();
    orv::app::DraftToolManager* tools = orv::app::DraftToolManager::instance();
    orv::app::DraftModel* draft = newDraft(QStringLiteral("refer"));
    ASSERT_TRUE(draft && draft->getInternalDraft());

    DrawReferInfo* fresh = tools->getReferInfo(draft);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->parent(), tools);
    EXPECT_FALSE(fresh->openRefer());

    // The stored settings, each flag set alone in one pass, so a flag
    // copied into the wrong property shows.
    auto* entity = static_cast<DraftEntity*>(draft->getInternalDraft());
    const QStringList images{QStringLiteral("/refer/b.png"), QStringLiteral("/refer/a.png")};
    entity->referInfo.referImages = images;
    for (const char* flag : kFlags) {
        const QString name = QString::fromLatin1(flag);
        entity->referInfo.referCanvasNoColor = name == QLatin1String("referCanvasNoColor");
        entity->referInfo.referCanvasHoriFlip = name == QLatin1String("referCanvasHoriFlip");
        entity->referInfo.referImageNoColor = name == QLatin1String("referImageNoColor");
        entity->referInfo.referImageallowRot = name == QLatin1String("referImageallowRot");
        entity->referInfo.referImageHoriFlip = name == QLatin1String("referImageHoriFlip");
        tools->setReferInfo(draft, name == QLatin1String("openRefer"), name == QLatin1String("switchImage"));
        std::unique_ptr<DrawReferInfo> info(tools->getReferInfo(draft));
        ASSERT_TRUE(info);
        for (const char* other : kFlags) {
            EXPECT_EQ(info->property(other).toBool(), other == flag) << flag << " " << other;
        }
        EXPECT_EQ(info->referImages(), images);
    }

    std::unique_ptr<DrawReferInfo> info(tools->getReferInfo(draft));
    info->setReferImageHoriFlip(false);
    info->setReferImages({QStringLiteral("/only/here.png")});
    EXPECT_TRUE(draft->getInternalDraft()->getReferInfo().referImageHoriFlip);
    EXPECT_EQ(draft->getInternalDraft()->getReferInfo().referImages, images);

    // Without an engine draft the state keeps its construction values.
    orv::app::DraftModel unbound;
    DrawReferInfo* empty = tools->getReferInfo(&unbound);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->openRefer() || empty->switchImage());
    EXPECT_TRUE(empty->referImages().isEmpty());
    delete fresh;
    delete empty;
}

} // namespace

} // namespace draftmodel_refer_test
