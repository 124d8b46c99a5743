// The object list model: roles from the item type's properties, row edits
// under Qt's model checker, item notifications, and the QML side.
#include "olm/QOlm.h"

#include "main/QmlRegistration.h"
#include "model/BackGroundParamListModel2.h"
#include "model/BackGroundParamModel.h"

#include "../main/qml_test_util.h"
#include "qolm_test_items.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>

namespace {

using orv::app::BackGroundParamModel;
using Model = orv::app::qolm::QOlm<BackGroundParamModel>;

constexpr int kModelWaitMs = 10000;

BackGroundParamModel* item(const QString& name)
{
    auto* it = new BackGroundParamModel;
    it->setName(name);
    return it;
}

QStringList names(const Model& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), model.roleForName("name")).toString();
    return out;
}

// Every signal of the list in the order it came, as short texts.
class Journal {
public:
    explicit Journal(orv::app::qolm::QOlmBase* model)
    {
        using Base = orv::app::qolm::QOlmBase;
        QObject::connect(model, &Base::countChanged, &m_context, [this](int n) { lines << QStringLiteral("count %1").arg(n); });
        QObject::connect(model, &Base::objectInserted, &m_context, [this](QObject* o, int i) {
            lines << QStringLiteral("inserted %1 %2").arg(o->property("name").toString()).arg(i);
        });
        QObject::connect(model, &Base::objectRemoved, &m_context, [this](QObject* o, int i) {
            lines << QStringLiteral("removed %1 %2").arg(o->property("name").toString()).arg(i);
        });
        QObject::connect(model, &Base::objectMoved, &m_context, [this](QObject* o, int from, int to) {
            lines << QStringLiteral("moved %1 %2 %3").arg(o->property("name").toString()).arg(from).arg(to);
        });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines << QStringLiteral("rows+ %1 %2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines << QStringLiteral("rows- %1 %2").arg(first).arg(last);
                         });
    }
    // The lines so far, joined, and forgotten.
    std::string take() { return std::exchange(lines, {}).join(QStringLiteral(" | ")).toStdString(); }
    QStringList lines;

private:
    QObject m_context;
};

std::string joined(const QStringList& lines) { return lines.join(QStringLiteral(" | ")).toStdString(); }

TEST(QOlmTest, EveryPropertyOfTheItemTypeIsARoleBesideTheItemAndTheDisplay)
{
    Model model(nullptr, {}, "name");
    const QHash<int, QByteArray> roles = model.roleNames();
    const QList<QByteArray> names = roles.values();
    for (const char* expected : {"qtObject", "display", "objectName", "sourceIndex", "iconPath", "name",
                                 "alphaPercent", "lightPercent", "shadowPercent", "depositionPercent", "scalePercent",
                                 "params"})
        EXPECT_TRUE(names.contains(expected)) << expected;
    EXPECT_EQ(roles.size(), 12);
    EXPECT_EQ(roles.value(Qt::DisplayRole), QByteArray("display"));
    EXPECT_EQ(model.roleForName("nothing"), -1);

    auto* a = item("paper");
    a->setLightPercent(0.25f);
    model.append(a);
    const QModelIndex row = model.index(0);
    EXPECT_EQ(model.data(row, model.roleForName("qtObject")).value<QObject*>(), a);
    EXPECT_EQ(model.data(row, Qt::DisplayRole).toString(), QStringLiteral("paper"));
    EXPECT_FLOAT_EQ(model.data(row, model.roleForName("lightPercent")).toFloat(), 0.25f);
    EXPECT_FALSE(model.data(row, Qt::DecorationRole).isValid());

    Model plain;
    EXPECT_FALSE(plain.roleNames().contains(Qt::DisplayRole));
}

TEST(QOlmTest, ReservedPropertyNamesGiveNoRoleButAWarning)
{
    orv::test::WarningLog log;
    orv::app::qolm::QOlm<QItemSelectionModel> model;
    EXPECT_FALSE(model.roleNames().values().contains("model"));
    EXPECT_TRUE(model.roleNames().values().contains("hasSelection"));
    EXPECT_TRUE(log.contains(QStringLiteral("\"model\"")));
}

TEST(QOlmTest, EditsKeepTheModelValidAndReportInOrder)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Journal journal(&model);

    auto* a = item("a");
    auto* b = item("b");
    model.append(QList<BackGroundParamModel*>{a, b});
    EXPECT_EQ(journal.take(), joined({"count 2", "rows+ 0 1", "inserted a 0", "inserted b 1"}));
    EXPECT_EQ(a->parent(), &model);

    // Out-of-range rows clamp to the ends; the count reaches QML before the rows.
    model.insert(99, item("end"));
    model.insert(-5, item("start"));
    EXPECT_EQ(joined(names(model)), joined({"start", "a", "b", "end"}));
    EXPECT_EQ(journal.take(), joined({"count 3", "rows+ 2 2", "inserted end 2", "count 4", "rows+ 0 0", "inserted start 0"}));

    model.move(0, 3);
    EXPECT_EQ(joined(names(model)), joined({"a", "b", "end", "start"}));
    model.moveDown(0);
    model.moveNext(1);
    EXPECT_EQ(joined(names(model)), joined({"b", "end", "a", "start"}));
    model.moveUp(2);
    model.movePrevious(1);
    EXPECT_EQ(joined(names(model)), joined({"a", "b", "end", "start"}));
    journal.take();
    // Moves past either end change nothing.
    model.moveUp(0);
    model.moveDown(3);
    model.move(4, 1);
    model.move(-1, 2);
    EXPECT_EQ(joined(names(model)), joined({"a", "b", "end", "start"}));
    EXPECT_EQ(journal.take(), "");

    QPointer<BackGroundParamModel> removed = model.at(2);
    model.remove(removed.data());
    EXPECT_EQ(journal.take(), joined({"count 3", "rows- 2 2", "removed end 2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.isNull(); }, kModelWaitMs));

    QPointer<BackGroundParamModel> first = model.at(0);
    model.clear();
    EXPECT_EQ(journal.take(), joined({"count 0", "rows- 0 2", "removed a 0", "removed b 1", "removed start 2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kModelWaitMs));
    model.clear();
    EXPECT_EQ(journal.take(), "");
}

TEST(QOlmTest, ItemsWithAnOwnerOutliveTheList)
{
    QObject owner;
    Model model;
    auto* kept = new BackGroundParamModel(&owner);
    model.append(kept);
    EXPECT_EQ(kept->parent(), &owner);
    model.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.children().size(), 1);
}

TEST(QOlmTest, AnItemsNotificationChangesItsRowAndRoleUntilItLeaves)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject owner;
    auto* a = new BackGroundParamModel(&owner);
    auto* b = new BackGroundParamModel(&owner);
    model.append(QList<BackGroundParamModel*>{a, b});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    b->setShadowPercent(0.5f);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1));
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{model.roleForName("shadowPercent")});

    model.remove(b);
    b->setShadowPercent(0.7f);
    EXPECT_EQ(changed.size(), 1);
}

TEST(QOlmTest, OutOfBoundAndEmptyCallsWarnAndChangeNothing)
{
    Model model;
    model.append(item("only"));
    QSignalSpy counts(&model, &orv::app::qolm::QOlmBase::countChanged);
    orv::test::WarningLog log;

    EXPECT_EQ(model.get(5), nullptr);
    EXPECT_EQ(model.get(-1), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("The index 5 is out of bound.")));
    EXPECT_TRUE(log.contains(QStringLiteral("The index -1 is out of bound.")));
    model.append(QList<BackGroundParamModel*>{});
    EXPECT_TRUE(log.contains(QStringLiteral("Can't append an empty list")));
    model.remove(3, 1);
    // An item already listed is not listed twice.
    model.append(model.at(0));
    EXPECT_EQ(model.count(), 1);
    EXPECT_TRUE(counts.isEmpty());
}

void ensureQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
}

TEST(QOlmTest, QmlDeclaredChildrenAndScriptCallsReachTheList)
{
    ensureQmlTypes();
    QQmlEngine engine;
    QString errors;
    auto root = orv::test::createQml(engine, R"(
        import QtQml
        import orvina 1.0
        BackGroundParamListModel2 {
            id: list
            BackGroundParamModel { name: "first" }
            BackGroundParamModel { name: "second" }
            BackGroundParamModel { name: "third" }
            function sizes() { return [count, size, length, list.empty() ? 1 : 0] }
            function nameAt(i) { var o = list.get(i); return o ? o.name : "none" }
            function indexOfSecond() { return list.indexOf(list.get(1)) }
            function addTwo(a, b) { list.append([a, b]) }
            function insertAt(i, a) { list.insert(i, a) }
            function removeAt(i) { list.remove(i) }
            function next(i) { list.moveNext(i) }
            function previous(i) { list.movePrevious(i) }
        }
    )", &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    auto* model = qobject_cast<orv::app::BackGroundParamListModel2*>(root.get());
    ASSERT_TRUE(model);
    EXPECT_EQ(orv::test::callQml(root.get(), "sizes").toList(), (QVariantList{3, 3, 3, 0}));
    EXPECT_EQ(joined(names(*model)), joined({"first", "second", "third"}));
    EXPECT_EQ(orv::test::callQml(root.get(), "nameAt", {2}).toString(), QStringLiteral("third"));
    {
        orv::test::WarningLog log;
        EXPECT_EQ(orv::test::callQml(root.get(), "nameAt", {7}).toString(), QStringLiteral("none"));
        EXPECT_TRUE(log.contains(QStringLiteral("The index 7 is out of bound.")));
    }
    EXPECT_EQ(orv::test::callQml(root.get(), "indexOfSecond").toInt(), 1);

    QObject owner;
    auto* x = new BackGroundParamModel(&owner);
    x->setName("x");
    auto* y = new BackGroundParamModel(&owner);
    y->setName("y");
    orv::test::callQml(root.get(), "addTwo", {QVariant::fromValue<QObject*>(x), QVariant::fromValue<QObject*>(y)});
    orv::test::callQml(root.get(), "insertAt", {-3, QVariant::fromValue<QObject*>(new BackGroundParamModel(&owner))});
    EXPECT_EQ(joined(names(*model)), joined({"", "first", "second", "third", "x", "y"}));
    EXPECT_TRUE(model->contains(x));
    orv::test::callQml(root.get(), "removeAt", {0});
    orv::test::callQml(root.get(), "next", {0});
    EXPECT_EQ(joined(names(*model)), joined({"second", "first", "third", "x", "y"}));
    orv::test::callQml(root.get(), "previous", {4});
    EXPECT_EQ(joined(names(*model)), joined({"second", "first", "third", "y", "x"}));
}

// ---- The model over a probe item type ----

using orv::test::OlmProbe;
using orv::test::OlmProbeChild;
using ProbeModel = orv::app::qolm::QOlm<OlmProbe>;

// Records the six hooks into a shared journal beside the model's signals.
class HookedProbeModel : public ProbeModel {
public:
    using ProbeModel::ProbeModel;
    QStringList* journal = nullptr;

protected:
    void beforeInsertHook(OlmProbe* item, int row) override { note("before+", item, row); }
    void afterInsertHook(OlmProbe* item, int row) override { note("after+", item, row); }
    void beforeRemoveHook(OlmProbe* item, int row) override { note("before-", item, row); }
    void afterRemoveHook(OlmProbe* item, int row) override { note("after-", item, row); }
    void beforeMoveHook(OlmProbe* item, int from, int to) override { note("beforeMove", item, from, to); }
    void afterMoveHook(OlmProbe* item, int from, int to) override { note("afterMove", item, from, to); }

private:
    void note(const char* what, OlmProbe* item, int a, int b = -1)
    {
        if (!journal)
            return;
        QString line = QStringLiteral("%1 %2 %3").arg(QLatin1String(what), item ? item->label() : "null").arg(a);
        if (b >= 0)
            line += QStringLiteral(" %1").arg(b);
        *journal << line;
    }
};

QString olmLabel(QObject* o)
{
    auto* p = qobject_cast<OlmProbe*>(o);
    return p ? p->label() : QStringLiteral("null");
}

// Hooks, Qt's model signals and the list's own signals, in arrival order.
void olmRecord(HookedProbeModel& model, QStringList& lines, QObject* context)
{
    using Base = orv::app::qolm::QOlmBase;
    model.journal = &lines;
    QObject::connect(&model, &Base::countChanged, context, [&lines](int n) { lines << QStringLiteral("count %1").arg(n); });
    QObject::connect(&model, &Base::objectInserted, context,
                     [&lines](QObject* o, int i) { lines << QStringLiteral("inserted %1 %2").arg(olmLabel(o)).arg(i); });
    QObject::connect(&model, &Base::objectRemoved, context,
                     [&lines](QObject* o, int i) { lines << QStringLiteral("removed %1 %2").arg(olmLabel(o)).arg(i); });
    QObject::connect(&model, &Base::objectMoved, context, [&lines](QObject* o, int from, int to) {
        lines << QStringLiteral("moved %1 %2 %3").arg(olmLabel(o)).arg(from).arg(to);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, context,
                     [&lines](const QModelIndex&, int a, int b) { lines << QStringLiteral("rows+? %1 %2").arg(a).arg(b); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context,
                     [&lines](const QModelIndex&, int a, int b) { lines << QStringLiteral("rows+ %1 %2").arg(a).arg(b); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, context,
                     [&lines](const QModelIndex&, int a, int b) { lines << QStringLiteral("rows-? %1 %2").arg(a).arg(b); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context,
                     [&lines](const QModelIndex&, int a, int b) { lines << QStringLiteral("rows- %1 %2").arg(a).arg(b); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, context,
                     [&lines](const QModelIndex&, int a, int b, const QModelIndex&, int dest) {
                         lines << QStringLiteral("rows~ %1 %2 %3").arg(a).arg(b).arg(dest);
                     });
}

QStringList olmLabels(const ProbeModel& model)
{
    QStringList out;
    for (OlmProbe* p : model.toList())
        out << (p ? p->label() : QStringLiteral("null"));
    return out;
}

// Fills a model with probes named by the letters of abc.
void olmFill(ProbeModel& model, const QString& labels)
{
    QList<OlmProbe*> items;
    for (QChar c : labels)
        items << new OlmProbe(QString(c));
    if (!items.isEmpty())
        model.append(items);
}

std::string olmJoined(const QStringList& lines) { return lines.join(QStringLiteral(" | ")).toStdString(); }

const char kReservedWarning[] =
    "Can't have \"index\" as a role name in QOlm<orv::test::OlmProbe> , because it's a blacklisted keywork in QML!. "
    "Please don't use any of the following words when declaring your Q_PROPERTY:(id, index, class, model, modelData)";

TEST(QOlmProbeTest, RolesFollowPropertyNumbersSkipReservedNamesAndHonourTheFilters)
{
    struct Case {
        const char* name;
        QList<QByteArray> exposed;
        QByteArray display;
        QHash<int, QByteArray> roles;
    };
    const QList<Case> cases = {
        {"all properties", {}, {},
         {{256, "qtObject"}, {257, "objectName"}, {258, "label"}, {260, "weight"}, {261, "width"}, {262, "height"},
          {263, "code"}}},
        {"exposed only", {"label", "height", "index"}, {}, {{256, "qtObject"}, {258, "label"}, {262, "height"}}},
        {"display role", {}, "weight",
         {{0, "display"}, {256, "qtObject"}, {257, "objectName"}, {258, "label"}, {260, "weight"}, {261, "width"},
          {262, "height"}, {263, "code"}}},
        {"display outside the exposed ones", {"label"}, "weight", {{0, "display"}, {256, "qtObject"}, {258, "label"}}},
    };
    for (const Case& c : cases) {
        orv::test::WarningLog log;
        ProbeModel model(nullptr, c.exposed, c.display);
        EXPECT_EQ(model.roleNames(), c.roles) << c.name;
        // The reserved name warns once per construction, filter or not.
        EXPECT_EQ(log.messages(), QStringList{QString::fromLatin1(kReservedWarning)}) << c.name;
        EXPECT_EQ(model.roleForName("index"), -1) << c.name;
    }
    ProbeModel model(nullptr, {}, "weight");
    auto* p = new OlmProbe("p");
    p->setWeight(9);
    model.append(p);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toInt(), 9);
    EXPECT_EQ(model.data(model.index(0), 260).toInt(), 9);
    EXPECT_EQ(model.data(model.index(0), 263).toInt(), 7);
    EXPECT_FALSE(model.data(model.index(0), 259).isValid());
    EXPECT_EQ(model.roleForName("height"), 262);
}

TEST(QOlmProbeTest, ANotifySignalChangesItsPropertysRoleAndTheDisplayRole)
{
    ProbeModel model(nullptr, {}, "weight");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    olmFill(model, "ab");
    OlmProbe* b = model.at(1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    struct Case {
        const char* name;
        std::function<void()> edit;
        QList<int> roles;
    };
    const QList<Case> cases = {
        {"plain property", [b] { b->setLabel("B"); }, {258}},
        {"display property", [b] { b->setWeight(3); }, {260, 0}},
        // width and height share sizeChanged: the later property's role wins.
        {"shared signal (width)", [b] { b->setWidth(4); }, {262}},
        {"shared signal (height)", [b] { b->setHeight(5); }, {262}},
    };
    for (const Case& c : cases) {
        changed.clear();
        c.edit();
        ASSERT_EQ(changed.size(), 1) << c.name;
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1)) << c.name;
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1)) << c.name;
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), c.roles) << c.name;
    }
    // The reserved property has no role, so its signal is not connected.
    changed.clear();
    b->setIndex(4);
    EXPECT_TRUE(changed.isEmpty());
    // A moved item reports its new row.
    model.move(1, 0);
    b->setLabel("moved");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0));
}

TEST(QOlmProbeTest, InsertClampsItsRowWithAWarningForOneItemAndForAList)
{
    struct Case {
        const char* name;
        int row;
        bool asList;
        QStringList labels;
        QStringList warnings;
    };
    const QList<Case> cases = {
        {"above count", 5, false, {"a", "b", "c", "x"},
         {"index  5  is greater than count  3 .  The item will be inserted at the end of the list"}},
        {"below zero", -2, false, {"x", "a", "b", "c"},
         {"index  -2  is lower than 0.  The item will be inserted at the beginning of the list"}},
        {"inside", 1, false, {"a", "x", "b", "c"}, {}},
        {"at count", 3, false, {"a", "b", "c", "x"}, {}},
        {"list above count", 9, true, {"a", "b", "c", "x", "y"},
         {"index  9  is greater than count  3 .  The item will be inserted at the end of the list"}},
        {"list below zero", -1, true, {"x", "y", "a", "b", "c"},
         {"index  -1  is lower than 0.  The item will be inserted at the beginning of the list"}},
        {"list inside", 2, true, {"a", "b", "x", "y", "c"}, {}},
    };
    for (const Case& c : cases) {
        ProbeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        olmFill(model, "abc");
        orv::test::WarningLog log;
        if (c.asList)
            model.insert(c.row, QList<OlmProbe*>{new OlmProbe("x"), new OlmProbe("y")});
        else
            model.insert(c.row, new OlmProbe("x"));
        EXPECT_EQ(olmLabels(model), c.labels) << c.name;
        EXPECT_EQ(log.messages(), c.warnings) << c.name;
        EXPECT_EQ(model.count(), int(c.labels.size())) << c.name;
    }
}

TEST(QOlmProbeTest, NullAndEmptyInsertionsWarnAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(ProbeModel&)> call;
        QStringList warnings;
    };
    const QList<Case> cases = {
        {"insert(-1, null)", [](ProbeModel& m) { m.insert(-1, static_cast<OlmProbe*>(nullptr)); },
         {"index  -1  is lower than 0.  The item will be inserted at the beginning of the list",
          "Can't insert a null Object"}},
        {"append(null)", [](ProbeModel& m) { m.append(static_cast<OlmProbe*>(nullptr)); }, {"Can't append a null Object"}},
        {"append([])", [](ProbeModel& m) { m.append(QList<OlmProbe*>{}); }, {"Can't append an empty list"}},
        {"prepend([])", [](ProbeModel& m) { m.prepend(QList<OlmProbe*>{}); }, {"Can't prepend an empty list"}},
        {"insert(1, [])", [](ProbeModel& m) { m.insert(1, QList<OlmProbe*>{}); }, {"Can't insert an empty list"}},
    };
    for (const Case& c : cases) {
        ProbeModel model;
        olmFill(model, "ab");
        QStringList lines;
        QObject context;
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &context, [&] { lines << "rows"; });
        QObject::connect(&model, &orv::app::qolm::QOlmBase::countChanged, &context, [&] { lines << "count"; });
        orv::test::WarningLog log;
        c.call(model);
        EXPECT_EQ(log.messages(), c.warnings) << c.name;
        EXPECT_TRUE(lines.isEmpty()) << c.name;
        EXPECT_EQ(olmLabels(model), (QStringList{"a", "b"})) << c.name;
    }
}

TEST(QOlmProbeTest, AnItemIsNeverListedTwice)
{
    ProbeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    olmFill(model, "ab");
    OlmProbe* a = model.at(0);
    auto* x = new OlmProbe("x");
    orv::test::WarningLog log;
    model.insert(1, QList<OlmProbe*>{x, a, x, nullptr});
    model.prepend(x);
    EXPECT_EQ(olmLabels(model), (QStringList{"a", "x", "null", "b"}));
    EXPECT_EQ(log.messages().size(), 3);
    for (const QString& m : log.messages())
        EXPECT_TRUE(m.endsWith("is already in this qolm::QOlm list.")) << m.toStdString();
    // Removing the one row really takes the item out.
    model.remove(x);
    EXPECT_FALSE(model.contains(x));
    EXPECT_EQ(model.count(), 3);
}

TEST(QOlmProbeTest, NullEntriesOfAListBecomeRowsWithoutData)
{
    ProbeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &orv::app::qolm::QOlmBase::objectInserted);
    model.append(QList<OlmProbe*>{new OlmProbe("a"), nullptr, new OlmProbe("c")});
    EXPECT_EQ(olmLabels(model), (QStringList{"a", "null", "c"}));
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted.at(1).at(0).value<QObject*>(), nullptr);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    EXPECT_FALSE(model.data(model.index(1), 256).isValid());
    EXPECT_FALSE(model.data(model.index(1), 258).isValid());
    EXPECT_FALSE(model.setData(model.index(1), QStringLiteral("x"), 258));

    // The list form of remove skips a null entry with its warning.
    orv::test::WarningLog log;
    model.remove(QList<OlmProbe*>{nullptr, model.at(2)});
    EXPECT_EQ(log.messages(), QStringList{"Fail to remove nullptr object from QOlm< orv::test::OlmProbe >"});
    EXPECT_EQ(olmLabels(model), (QStringList{"a", "null"}));
    model.remove(1, 1);
    model.clear();
    EXPECT_EQ(model.count(), 0);
}

TEST(QOlmProbeTest, EveryStructuralChangeCallsItsHooksAndSignalsInOrder)
{
    struct Case {
        const char* name;
        std::function<void(HookedProbeModel&)> edit;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"append one", [](HookedProbeModel& m) { m.append(new OlmProbe("x")); },
         {"before+ x 3", "rows+? 3 3", "count 4", "rows+ 3 3", "after+ x 3", "inserted x 3"}},
        {"prepend a list",
         [](HookedProbeModel& m) { m.prepend(QList<OlmProbe*>{new OlmProbe("x"), new OlmProbe("y")}); },
         {"before+ x 0", "before+ y 1", "rows+? 0 1", "count 5", "rows+ 0 1", "after+ x 0", "inserted x 0",
          "after+ y 1", "inserted y 1"}},
        {"remove two rows", [](HookedProbeModel& m) { m.remove(1, 2); },
         {"before- b 1", "before- c 2", "rows-? 1 2", "count 1", "rows- 1 2", "after- b 1", "removed b 1",
          "after- c 2", "removed c 2"}},
        {"remove an item", [](HookedProbeModel& m) { m.remove(m.at(1)); },
         {"before- b 1", "rows-? 1 1", "count 2", "rows- 1 1", "after- b 1", "removed b 1"}},
        {"clear", [](HookedProbeModel& m) { m.clear(); },
         {"before- a 0", "before- b 1", "before- c 2", "rows-? 0 2", "count 0", "rows- 0 2", "after- a 0",
          "removed a 0", "after- b 1", "removed b 1", "after- c 2", "removed c 2"}},
        // Qt hears the destination past the moved row; the list's own signal the final row.
        {"move down", [](HookedProbeModel& m) { m.move(0, 2); },
         {"beforeMove a 0 2", "rows~ 0 0 3", "afterMove a 0 2", "moved a 0 2"}},
        {"move up", [](HookedProbeModel& m) { m.move(2, 0); },
         {"beforeMove c 2 0", "rows~ 2 2 0", "afterMove c 2 0", "moved c 2 0"}},
    };
    for (const Case& c : cases) {
        HookedProbeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        olmFill(model, "abc");
        QStringList lines;
        QObject context;
        olmRecord(model, lines, &context);
        c.edit(model);
        EXPECT_EQ(olmJoined(lines), olmJoined(c.lines)) << c.name;
    }
}

TEST(QOlmProbeTest, TheCountIsAlreadyNewWhenViewsHearOfTheRows)
{
    ProbeModel model;
    int countSeen = -1;
    QObject context;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context, [&] { countSeen = model.count(); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, [&] { countSeen = model.count(); });
    olmFill(model, "abc");
    EXPECT_EQ(countSeen, 3);
    model.remove(0, 2);
    EXPECT_EQ(countSeen, 1);
}

TEST(QOlmProbeTest, MovesClampTheirDestinationOrWarnAndStay)
{
    struct Case {
        const char* name;
        std::function<void(ProbeModel&)> call;
        QStringList labels;
        QStringList warnings;
        QStringList moved;
    };
    const QList<Case> cases = {
        {"move(0, 10)", [](ProbeModel& m) { m.move(0, 10); }, {"b", "c", "a"},
         {"'to' 10  in move operation have been clamped to 2"}, {"a 0 2"}},
        {"move(1, -4)", [](ProbeModel& m) { m.move(1, -4); }, {"b", "a", "c"},
         {"'to' -4  in move operation have been clamped to 0"}, {"b 1 0"}},
        {"move(2, 5)", [](ProbeModel& m) { m.move(2, 5); }, {"a", "b", "c"},
         {"'to' 5  in move operation have been clamped to 2", "Can't move object from 2 to 2 because from == to"}, {}},
        {"move(1, 1)", [](ProbeModel& m) { m.move(1, 1); }, {"a", "b", "c"},
         {"Can't move object from 1 to 1 because from == to"}, {}},
        {"move(3, 0)", [](ProbeModel& m) { m.move(3, 0); }, {"a", "b", "c"}, {"'From' 3 is out of bound"}, {}},
        {"move(-1, 0)", [](ProbeModel& m) { m.move(-1, 0); }, {"a", "b", "c"}, {"'From' -1 is out of bound"}, {}},
        {"moveUp(0)", [](ProbeModel& m) { m.moveUp(0); }, {"a", "b", "c"},
         {"The index is the first of the list or index is out of bound"}, {}},
        {"moveUp(3)", [](ProbeModel& m) { m.moveUp(3); }, {"a", "b", "c"},
         {"The index is the first of the list or index is out of bound"}, {}},
        {"moveUp(2)", [](ProbeModel& m) { m.moveUp(2); }, {"a", "c", "b"}, {}, {"c 2 1"}},
        {"moveDown(2)", [](ProbeModel& m) { m.moveDown(2); }, {"a", "b", "c"},
         {"The index is the last of the list or index is out of bound"}, {}},
        {"moveDown(-1)", [](ProbeModel& m) { m.moveDown(-1); }, {"a", "b", "c"},
         {"The index is the last of the list or index is out of bound"}, {}},
        {"moveDown(0)", [](ProbeModel& m) { m.moveDown(0); }, {"b", "a", "c"}, {}, {"a 0 1"}},
    };
    for (const Case& c : cases) {
        ProbeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        olmFill(model, "abc");
        QStringList moved;
        QSignalSpy counts(&model, &orv::app::qolm::QOlmBase::countChanged);
        QObject context;
        QObject::connect(&model, &orv::app::qolm::QOlmBase::objectMoved, &context, [&](QObject* o, int f, int t) {
            moved << QStringLiteral("%1 %2 %3").arg(olmLabel(o)).arg(f).arg(t);
        });
        orv::test::WarningLog log;
        c.call(model);
        EXPECT_EQ(olmLabels(model), c.labels) << c.name;
        EXPECT_EQ(log.messages(), c.warnings) << c.name;
        EXPECT_EQ(moved, c.moved) << c.name;
        EXPECT_TRUE(counts.isEmpty()) << c.name;
    }
    ProbeModel empty;
    orv::test::WarningLog log;
    empty.moveDown(0);
    empty.moveUp(0);
    EXPECT_EQ(log.messages().size(), 2);
}

TEST(QOlmProbeTest, LookupsAndRemovalsOfAbsentItemsWarn)
{
    ProbeModel model;
    olmFill(model, "abc");
    OlmProbe stranger("s");
    QSignalSpy counts(&model, &orv::app::qolm::QOlmBase::countChanged);
    {
        orv::test::WarningLog log;
        EXPECT_FALSE(model.contains(&stranger));
        EXPECT_TRUE(log.messages().isEmpty());
        EXPECT_EQ(model.indexOf(&stranger), -1);
        EXPECT_EQ(log.messages().size(), 1);
        EXPECT_TRUE(log.messages().value(0).startsWith("The QObject orv::test::OlmProbe("));
        EXPECT_TRUE(log.messages().value(0).endsWith("isn't in this qolm::QOlm list."));
    }
    {
        orv::test::WarningLog log;
        model.remove(&stranger);
        ASSERT_EQ(log.messages().size(), 2);
        EXPECT_EQ(log.messages().at(1), QStringLiteral("Can't remove an object whose index is out of bound"));
    }
    struct Case {
        const char* name;
        std::function<void()> call;
        QString warning;
    };
    const QList<Case> cases = {
        {"indexOf(null)", [&] { EXPECT_EQ(model.indexOf(static_cast<OlmProbe*>(nullptr)), -1); },
         "Can't find the index of a nullptr QObject"},
        {"get(size)", [&] { EXPECT_EQ(model.get(3), nullptr); }, "The index 3 is out of bound."},
        {"get(-1)", [&] { EXPECT_EQ(model.get(-1), nullptr); }, "The index -1 is out of bound."},
        {"data(size)", [&] { EXPECT_FALSE(model.data(model.index(3, 0), 258).isValid()); },
         "The index -1 is out of bound."},
        {"remove(2, 2)", [&] { model.remove(2, 2); }, "Can't remove an object whose index is out of bound"},
        {"remove(-1, 1)", [&] { model.remove(-1, 1); }, "Can't remove an object whose index is out of bound"},
        {"remove(0, 0)", [&] { model.remove(0, 0); }, "Can't remove an object whose index is out of bound"},
    };
    for (const Case& c : cases) {
        orv::test::WarningLog log;
        c.call();
        EXPECT_EQ(log.messages(), QStringList{c.warning}) << c.name;
    }
    EXPECT_EQ(olmLabels(model), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(counts.isEmpty());
}

TEST(QOlmProbeTest, ScriptValuesAreTakenApartByKind)
{
    struct Case {
        const char* name;
        QString script;
        QStringList labels;
        QStringList warningParts; // one fragment per expected warning, in order
        QString result;           // the script's value, when it gives one
    };
    const QString notT = QStringLiteral(", item isn't a orv::test::OlmProbe derived class");
    const QList<Case> cases = {
        {"remove(2.9)", "model.remove(2.9)", {"a", "b"}, {}, {}},
        {"remove(-0.5)", "model.remove(-0.5)", {"b", "c"}, {}, {}},
        {"remove(7)", "model.remove(7)", {"a", "b", "c"}, {"Can't remove an object whose index is out of bound"}, {}},
        {"remove(item)", "model.remove(model.get(1))", {"a", "c"}, {}, {}},
        {"remove(array)", "model.remove([model.get(0), 'text', other, model.get(2)])", {"b"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to remove \"text\" , item isn't QObject", notT}, {}},
        {"remove(text)", "model.remove('x')", {"a", "b", "c"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to remove \"x\" , item isn't a QObject, an array of QObject or a number"},
         {}},
        {"remove(not T)", "model.remove(other)", {"a", "b", "c"}, {": Fail to remove"}, {}},
        {"append(T)", "model.append(fresh)", {"a", "b", "c", "f"}, {}, {}},
        {"append(derived)", "model.append(child)", {"a", "b", "c", "k"}, {}, {}},
        {"append(array)", "model.append([fresh, 3, other, child])", {"a", "b", "c", "f", "k"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to append  \"3\" , item isn't QObject", notT}, {}},
        {"append(empty array)", "model.append([])", {"a", "b", "c"}, {}, {}},
        {"append(number)", "model.append(5)", {"a", "b", "c"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to append \"5\" , item isn't a QObject, an array of QObject"}, {}},
        {"append(not T)", "model.append(other)", {"a", "b", "c"}, {"\"QOlm<orv::test::OlmProbe>\" : Fail to append"},
         {}},
        {"prepend(array)", "model.prepend([fresh, child])", {"f", "k", "a", "b", "c"}, {}, {}},
        {"prepend(null)", "model.prepend(null)", {"a", "b", "c"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to prepend \"null\" , item isn't a QObject, an array of QObject"}, {}},
        {"insert(1, T)", "model.insert(1, fresh)", {"a", "f", "b", "c"}, {}, {}},
        {"insert(8, array)", "model.insert(8, [fresh, child])", {"a", "b", "c", "f", "k"},
         {"index  8  is greater than count  3 .  The item will be inserted at the end of the list"}, {}},
        {"insert(0, not T)", "model.insert(0, [other])", {"a", "b", "c"}, {": Fail to insert "}, {}},
        {"get(1.7)", "model.get(1.7).label", {"a", "b", "c"}, {}, "b"},
        {"get(9)", "String(model.get(9))", {"a", "b", "c"}, {"The index 9 is out of bound."}, "null"},
        {"indexOf(T)", "String(model.indexOf(model.get(2)))", {"a", "b", "c"}, {}, "2"},
        {"indexOf(absent)", "String(model.indexOf(fresh))", {"a", "b", "c"}, {"isn't in this qolm::QOlm list."}, "-1"},
        {"indexOf(number)", "String(model.indexOf(4))", {"a", "b", "c"},
         {"\"QOlm<orv::test::OlmProbe>\" : Fail to get indexOf \"4\" , item isn't a QObject"}, "-1"},
        {"indexOf(not T)", "String(model.indexOf(other))", {"a", "b", "c"}, {notT}, "-1"},
        {"contains(T)", "String(model.contains(model.get(0)))", {"a", "b", "c"}, {}, "true"},
        {"contains(absent)", "String(model.contains(fresh))", {"a", "b", "c"}, {}, "false"},
        {"contains(text)", "String(model.contains('a'))", {"a", "b", "c"}, {"Fail to get indexOf \"a\""}, "false"},
        {"contains(not T)", "String(model.contains(other))", {"a", "b", "c"}, {notT}, "false"},
        {"roleForName", "String(model.roleForName('weight'))", {"a", "b", "c"}, {}, "260"},
    };
    for (const Case& c : cases) {
        ProbeModel model;
        olmFill(model, "abc");
        QObject owner;
        auto* fresh = new OlmProbe("f", &owner);
        auto* child = new OlmProbeChild("k", &owner);
        auto* other = new QObject(&owner);
        QJSEngine engine;
        for (QObject* o : std::initializer_list<QObject*>{&model, fresh, child, other})
            QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("model", engine.newQObject(&model));
        engine.globalObject().setProperty("fresh", engine.newQObject(fresh));
        engine.globalObject().setProperty("child", engine.newQObject(child));
        engine.globalObject().setProperty("other", engine.newQObject(other));
        orv::test::WarningLog log;
        const QJSValue result = engine.evaluate(c.script);
        ASSERT_FALSE(result.isError()) << c.name << ": " << result.toString().toStdString();
        EXPECT_EQ(olmLabels(model), c.labels) << c.name;
        const QStringList warnings = log.messages();
        EXPECT_EQ(warnings.size(), c.warningParts.size()) << c.name << ": " << olmJoined(warnings);
        for (int i = 0; i < std::min(warnings.size(), c.warningParts.size()); ++i)
            EXPECT_TRUE(warnings.at(i).contains(c.warningParts.at(i)))
                << c.name << ": " << warnings.at(i).toStdString() << " lacks " << c.warningParts.at(i).toStdString();
        if (!c.result.isEmpty()) {
            EXPECT_EQ(result.toString(), c.result) << c.name;
        }
    }
}

TEST(QOlmProbeTest, RemovedItemsAreCutOffAndOnlyTheModelsOwnAreDeleted)
{
    ProbeModel model;
    QObject owner;
    auto* kept = new OlmProbe("kept", &owner);
    model.append(kept);
    olmFill(model, "o");
    QPointer<OlmProbe> owned = model.at(1);
    EXPECT_EQ(owned->parent(), &model);
    EXPECT_EQ(kept->parent(), &owner);

    // Connections other code made between the two are cut as well.
    int pokes = 0;
    int counts = 0;
    QObject::connect(kept, &OlmProbe::poke, &model, [&] { ++pokes; });
    QObject::connect(&model, &orv::app::qolm::QOlmBase::countChanged, kept, [&] { ++counts; });
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QPointer<OlmProbe> seenInSignal;
    QObject context;
    QObject::connect(&model, &orv::app::qolm::QOlmBase::objectRemoved, &context,
                     [&](QObject* o) { seenInSignal = qobject_cast<OlmProbe*>(o); });

    model.remove(kept);
    EXPECT_EQ(counts, 0);
    emit kept->poke();
    kept->setLabel("later");
    EXPECT_EQ(pokes, 0);
    EXPECT_TRUE(changed.isEmpty());

    model.remove(0, 1);
    // Still alive while the removal is reported; gone once the loop runs.
    EXPECT_EQ(seenInSignal.data(), owned.data());
    ASSERT_FALSE(owned.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owned.isNull(); }, kModelWaitMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kept->parent(), &owner);
    EXPECT_EQ(kept->label(), QStringLiteral("later"));
}

TEST(QOlmProbeTest, SetDataWritesThePropertyAndTheNotifySignalReportsIt)
{
    ProbeModel model(nullptr, {}, "label");
    olmFill(model, "a");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Case {
        const char* name;
        int role;
        QVariant value;
        bool ok;
        int changes;
    };
    const QList<Case> cases = {
        {"qtObject", 256, QVariant::fromValue<QObject*>(nullptr), false, 0},
        {"weight", 260, 12, true, 1},
        {"display", 0, QStringLiteral("shown"), true, 1},
        {"read-only code", 263, 1, false, 0},
        {"no such role", 400, 1, false, 0},
        {"reserved index", 259, 1, false, 0},
    };
    for (const Case& c : cases) {
        changed.clear();
        EXPECT_EQ(model.setData(model.index(0), c.value, c.role), c.ok) << c.name;
        EXPECT_EQ(changed.size(), c.changes) << c.name;
    }
    EXPECT_EQ(model.at(0)->weight(), 12);
    EXPECT_EQ(model.data(model.index(0), 258).toString(), QStringLiteral("shown"));
    EXPECT_EQ(model.data(model.index(0), 256).value<QObject*>(), model.at(0));
}

TEST(QOlmProbeTest, DefaultChildrenStayRowsOfTheModel)
{
    ProbeModel model;
    olmFill(model, "r");
    auto* a = new OlmProbe("a");
    auto* b = new OlmProbe("b");
    model.appendDefaultChild(a);
    model.appendDefaultChild(b);
    EXPECT_EQ(olmLabels(model), (QStringList{"r", "a", "b"}));
    EXPECT_EQ(model.defaultChildCount(), 2);
    EXPECT_EQ(model.defaultChildAt(1), b);
    EXPECT_EQ(model.defaultChildAt(2), nullptr);
    {
        orv::test::WarningLog log;
        QObject stranger;
        stranger.setObjectName("stranger");
        model.appendDefaultChild(&stranger);
        model.replaceDefaultChild(0, &stranger);
        EXPECT_EQ(log.messages(),
                  QStringList(2, "\"QOlm<orv::test::OlmProbe>\" : Fail to append default child  \"stranger\" , that "
                                 "isn't a orv::test::OlmProbe derived class"));
        EXPECT_EQ(model.defaultChildCount(), 2);
    }
    auto* c = new OlmProbe("c");
    model.replaceDefaultChild(0, c);
    EXPECT_EQ(olmLabels(model), (QStringList{"r", "c", "b"}));
    EXPECT_EQ(model.defaultChildAt(0), c);
    model.removeLastDefaultChild();
    EXPECT_EQ(olmLabels(model), (QStringList{"r", "c"}));
    EXPECT_EQ(model.defaultChildCount(), 1);
    // An entry taken out by another operation leaves the children too.
    model.remove(c);
    EXPECT_EQ(model.defaultChildCount(), 0);
    model.appendDefaultChild(new OlmProbe("d"));
    model.clearDefaultChildren();
    EXPECT_EQ(olmLabels(model), (QStringList{"r"}));
    EXPECT_EQ(model.defaultChildCount(), 0);
}

TEST(QOlmProbeTest, TheModelStaysValidUnderAMixOfEdits)
{
    HookedProbeModel model(nullptr, {}, "label");
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    olmFill(model, "abcdef");
    model.move(0, 5);
    model.remove(1, 3);
    model.insert(1, QList<OlmProbe*>{new OlmProbe("x"), nullptr});
    model.at(0)->setLabel("B");
    model.moveDown(0);
    model.prepend(new OlmProbe("p"));
    model.remove(model.at(0));
    EXPECT_EQ(olmLabels(model), (QStringList{"x", "B", "null", "f", "a"}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
