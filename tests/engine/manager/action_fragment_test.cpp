#include "ActionFragment.h"

#include "ActionFragment.pb.h"
#include "ComposeAction.pb.h"
#include "LayerAction.pb.h"
#include "ActionKind.h"
#include "test_case_name.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fragments built here have no owner; the test frees them with their subs.
struct FragmentDeleter {
    void operator()(ActionFragment* f) const
    {
        for (ActionFragment* sub : f->subActionFragments)
            (*this)(sub);
        delete f;
    }
};
using FragmentPtr = std::unique_ptr<ActionFragment, FragmentDeleter>;

FragmentPtr makeFragment(int32_t number, std::unique_ptr<google::protobuf::Any> action = nullptr,
                         const OrvRect* rect = nullptr)
{
    return FragmentPtr(new ActionFragment(rect, number, std::move(action)));
}

std::unique_ptr<google::protobuf::Any> packedClear(const std::string& layerId, bool wrap)
{
    ClearLayerAction clear;
    clear.set_layerid(layerId);
    return orv::action::packActionToAny(clear, wrap, {7, 3, 2});
}

std::unique_ptr<google::protobuf::Any> packedHead(int32_t count, bool wrap)
{
    Action head;
    head.set_actiontype(PasteContent);
    head.set_realactioncount(count);
    return orv::action::packActionToAny(head, wrap, {1, 0, 0});
}

TEST(ActionFragmentNames, OnePlaneAndMultiPlaneNames)
{
    auto f = makeFragment(17);
    EXPECT_EQ(f->getDataFileName(), "17.dat");
    EXPECT_EQ(f->genPreDataFileNames(2), QStringList({"17.0.dat", "17.1.dat"}));
    EXPECT_EQ(f->genAfterDataFileNames(2), QStringList({"17.0.0.dat", "17.1.0.dat"}));
    EXPECT_EQ(f->preDataCount, 2);
    EXPECT_EQ(f->afterDataCount, 2);
    EXPECT_EQ(f->getPreDataFileNames(), QStringList({"17.0.dat", "17.1.dat"}));
    // A step filed late gets a new number; the files already written under
    // its first number are still the ones its undo and redo read.
    f->renumber(40);
    EXPECT_EQ(f->number, 40);
    EXPECT_EQ(f->oldNumber, 17);
    EXPECT_EQ(f->getDataFileName(), "17.dat");
    EXPECT_EQ(f->getPreDataFileNames(), QStringList({"17.0.dat", "17.1.dat"}));
    EXPECT_EQ(f->getAfterDataFileNames(), QStringList({"17.0.0.dat", "17.1.0.dat"}));
    // Filed late a second time, it still reads the files of its first number.
    f->renumber(52);
    EXPECT_EQ(f->number, 52);
    EXPECT_EQ(f->getDataFileName(), "17.dat");
    // A step that was never renumbered names its files by its number.
    auto fresh = makeFragment(41);
    EXPECT_EQ(fresh->dataNumber(), 41);
}

struct ParseCase {
    const char* name;
    const char* file;
    int32_t number;
};

class ParseActionNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseActionNumber, ReadsTheLeadingNumber)
{
    EXPECT_EQ(parseActionNumber(QString::fromUtf8(GetParam().file)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Names, ParseActionNumber,
                         ::testing::Values(ParseCase{"multi_after", "17.1.0.dat", 17},
                                           ParseCase{"single", "17.dat", 17},
                                           ParseCase{"empty", "", -1},
                                           ParseCase{"not_a_number", "abc.dat", -1},
                                           ParseCase{"no_dot", "42", 42}),
                         orv::test::CaseName());

TEST(ActionFragment, RectListSettersOverwriteThenAppend)
{
    auto f = makeFragment(1);
    f->setPreBoundRectList({OrvRect(0, 0, 1, 1), OrvRect(0, 0, 2, 2), OrvRect(0, 0, 3, 3)});
    f->setPreBoundRectList({OrvRect(5, 5, 6, 6)});
    ASSERT_EQ(f->preBoundRectList.size(), 3u);
    EXPECT_EQ(f->preBoundRectList[0].left, 5.f);
    EXPECT_EQ(f->preBoundRectList[2].right, 3.f);
    f->setAfterBoundRectIfValid(OrvRect(3, 3, 3, 9)); // empty: ignored
    EXPECT_TRUE(f->afterBoundRect.isEmpty());
    f->setAfterBoundRectIfValid(OrvRect(1, 2, 3, 4));
    EXPECT_EQ(f->afterBoundRect.bottom, 4.f);
    f->setPhotoFileNameIfEmpty("a.png");
    f->setPhotoFileNameIfEmpty("b.png");
    EXPECT_EQ(f->photoFileName, "a.png");
}

TEST(ActionFragment, VisitActionUnwrapsTheEnvelope)
{
    std::string seen;
    const auto record = [&seen](const google::protobuf::Any& a) {
        seen = std::string(orv::action::fullNameOfTypeUrl(a.type_url()));
        return true;
    };
    makeFragment(1, packedClear("L1", true))->visitAction(record);
    EXPECT_EQ(seen, "ClearLayerAction");
    makeFragment(1, packedClear("L1", false))->visitAction(record);
    EXPECT_EQ(seen, "ClearLayerAction");

    PaintMsg emptyEnvelope;
    auto packed = std::make_unique<google::protobuf::Any>();
    packed->PackFrom(emptyEnvelope);
    makeFragment(1, std::move(packed))->visitAction(record);
    EXPECT_EQ(seen, "");

    EXPECT_THROW(makeFragment(1)->visitAction({}), std::bad_function_call);
}

TEST(ActionFragment, RealActionCountOfBareAndEnvelopedHeads)
{
    EXPECT_EQ(makeFragment(1, packedHead(3, true))->getRealActionCount(), 3);
    EXPECT_EQ(makeFragment(1, packedHead(4, false))->getRealActionCount(), 4);
    EXPECT_EQ(makeFragment(1, packedClear("L", true))->getRealActionCount(), 0);
    EXPECT_EQ(makeFragment(1)->getRealActionCount(), 0);
}

// A fragment with every field set and two levels of sub-fragments.
FragmentPtr richFragment()
{
    const OrvRect r(1.9f, -2.7f, 30.2f, 40.0f);
    auto f = makeFragment(12, packedClear("L7", true), &r);
    f->preBoundRect = OrvRect(0, 0, 5, 5);
    f->preBoundRectList = {OrvRect(0, 0, 0, 0), OrvRect(1, 1, 9, 9)};
    f->afterBoundRectList = {OrvRect(2, 2, 8, 8)};
    f->oldNumber = 3;
    f->photoFileName = "photo_1.png";
    f->preDataCount = 2;
    f->afterDataCount = 1;
    f->hasDelete = true;
    f->redoUndoType = 2;
    f->transferNumber = 99;
    f->cacheSize = int64_t(5) << 33;
    f->isDelayAction = true;
    auto* sub = new ActionFragment(nullptr, 10, packedClear("L5", false));
    sub->preDataCount = 1;
    auto* subSub = new ActionFragment(nullptr, 9, packedHead(0, true));
    sub->subActionFragments.push_back(subSub);
    f->subActionFragments.push_back(sub);
    f->subActionFragments.push_back(new ActionFragment(nullptr, 11, nullptr));
    return f;
}

TEST(ActionFragmentProto, RoundTripKeepsEveryStoredField)
{
    ActionFragmentProto first;
    richFragment()->toProto(&first);

    auto restored = makeFragment(0);
    QString error;
    ASSERT_TRUE(restored->fromProto(first, &error)) << error.toStdString();
    ActionFragmentProto second;
    restored->toProto(&second);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(first, second))
        << first.DebugString() << "\n---\n" << second.DebugString();

    ASSERT_EQ(restored->subActionFragments.size(), 2u);
    EXPECT_EQ(restored->subActionFragments[0]->number, 10);
    ASSERT_EQ(restored->subActionFragments[0]->subActionFragments.size(), 1u);
    EXPECT_EQ(restored->subActionFragments[0]->subActionFragments[0]->number, 9);
    EXPECT_EQ(restored->cacheSize.load(), int64_t(5) << 33);
    EXPECT_EQ(restored->photoFileName, "photo_1.png");
}

TEST(ActionFragmentProto, RectsTruncateAndEmptyOnesFollowTheirRules)
{
    ActionFragmentProto p;
    richFragment()->toProto(&p);
    EXPECT_EQ(p.rect().left(), 1);
    EXPECT_EQ(p.rect().top(), -2);
    EXPECT_FALSE(p.has_afterboundrect()); // empty member rect is left out
    ASSERT_EQ(p.preboundrectlist_size(), 2); // empty rect in a list is kept
    EXPECT_EQ(p.preboundrectlist(0).right(), 0);

    auto back = makeFragment(0);
    ASSERT_TRUE(back->fromProto(p, nullptr));
    EXPECT_EQ(back->rect.left, 1.0f);
    EXPECT_TRUE(back->afterBoundRect.isEmpty());
    EXPECT_TRUE(back->action);
    EXPECT_FALSE(back->hidden);
}

TEST(ActionFragmentProto, MissingActionBecomesAnEmptyAny)
{
    ActionFragmentProto p;
    p.set_number(5);
    auto back = makeFragment(0);
    back->hidden = true;
    ASSERT_TRUE(back->fromProto(p, nullptr));
    ASSERT_TRUE(back->action);
    EXPECT_TRUE(back->action->type_url().empty());
    EXPECT_TRUE(back->hidden); // not stored: left as it was
}

struct BadRecordCase {
    const char* name;
    std::function<void(ActionFragmentProto&)> damage;
};

class ActionFragmentBadRecord : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(ActionFragmentBadRecord, IsRefusedAndLeavesTheFragmentAlone)
{
    ActionFragmentProto p;
    p.set_number(8);
    p.add_subactionfragments()->set_number(7);
    GetParam().damage(p);
    auto f = makeFragment(3);
    QString error;
    EXPECT_FALSE(f->fromProto(p, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(f->number, 3);
    EXPECT_TRUE(f->subActionFragments.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ActionFragmentBadRecord,
    ::testing::Values(
        BadRecordCase{"negative_pre_count", [](ActionFragmentProto& p) { p.set_predatacount(-1); }},
        BadRecordCase{"huge_after_count", [](ActionFragmentProto& p) { p.set_afterdatacount(1 << 30); }},
        BadRecordCase{"negative_cache_size", [](ActionFragmentProto& p) { p.set_cachesize(-5); }},
        BadRecordCase{"photo_escapes", [](ActionFragmentProto& p) { p.set_photofilename("../../x.png"); }},
        BadRecordCase{"absolute_photo", [](ActionFragmentProto& p) { p.set_photofilename("/etc/passwd"); }},
        BadRecordCase{"bad_sub_fragment",
                      [](ActionFragmentProto& p) { p.mutable_subactionfragments(0)->set_predatacount(-3); }}),
    orv::test::CaseName());

} // namespace
