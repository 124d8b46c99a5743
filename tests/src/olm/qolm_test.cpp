// The object list model: roles from the item type's properties, row edits
// under Qt's model checker, item notifications, and the QML side.
#include "olm/QOlm.h"

#include "main/QmlRegistration.h"
#include "model/BackGroundParamListModel2.h"
#include "model/BackGroundParamModel.h"

#include "../main/qml_test_util.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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
    Model model(nullptr, "name");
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
    EXPECT_EQ(journal.take(), joined({"rows+ 0 1", "count 2", "inserted a 0", "inserted b 1"}));
    EXPECT_EQ(a->parent(), &model);

    // Out-of-range rows clamp to the ends.
    model.insert(99, item("end"));
    model.insert(-5, item("start"));
    EXPECT_EQ(joined(names(model)), joined({"start", "a", "b", "end"}));
    EXPECT_EQ(journal.take(), joined({"rows+ 2 2", "count 3", "inserted end 2", "rows+ 0 0", "count 4", "inserted start 0"}));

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
    model.move(1, 4);
    EXPECT_EQ(joined(names(model)), joined({"a", "b", "end", "start"}));
    EXPECT_EQ(journal.take(), "");

    QPointer<BackGroundParamModel> removed = model.at(2);
    model.remove(removed.data());
    EXPECT_EQ(journal.take(), joined({"rows- 2 2", "count 3", "removed end 2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.isNull(); }, kModelWaitMs));

    QPointer<BackGroundParamModel> first = model.at(0);
    model.clear();
    EXPECT_EQ(journal.take(), joined({"rows- 0 2", "count 0", "removed a 0", "removed b 1", "removed start 2"}));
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

} // namespace
