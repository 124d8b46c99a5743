// The classroom window against the loopback server's course catalogue: the
// categories as tabs, the courses page by page, a course opened for a
// signed-in person and the sign-in asked of one who is not, and the server's
// trouble said in the window.
#include "market_driver.h"

#include "helper/UserHelper.h"

#include <QGuiApplication>

namespace {

using namespace orv::test::market;

class ClassroomWindow : public MarketScreenTest {
protected:
    // The course names the grid shows, in order.
    QStringList courseNames() const
    {
        QStringList names;
        QQuickItem* grid = shown(QStringLiteral("courseGrid"));
        if (!grid)
            return names;
        QList<QQuickItem*> cards;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QStringLiteral("courseCard_")) && item->isVisible())
                cards << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(grid);
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) {
            const QPointF pa = a->mapToScene({0, 0});
            const QPointF pb = b->mapToScene({0, 0});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        for (QQuickItem* card : cards) {
            QList<QQuickItem*> found;
            std::function<void(QQuickItem*)> name = [&](QQuickItem* item) {
                if (item->objectName() == QStringLiteral("courseCardName"))
                    found << item;
                for (QQuickItem* child : item->childItems())
                    name(child);
            };
            name(card);
            if (!found.isEmpty())
                names << found.first()->property("text").toString();
        }
        return names;
    }
    bool waitCourses(const QStringList& names) const
    {
        return QTest::qWaitFor([&] { return courseNames() == names; }, kUiMs);
    }
    static QStringList courses(int first, int count)
    {
        QStringList names;
        for (int n = 0; n < count; ++n)
            names << QStringLiteral("Course %1").arg(first + n);
        return names;
    }
    // The page numbers the server was asked for on that path, in order.
    QStringList pagesAsked(const QString& path) const
    {
        QStringList pages;
        for (const orv::test::ApiRequest& r : server->requests(path))
            pages << r.queryValue(QStringLiteral("pageNo"));
        return pages;
    }
    // The tabs settle in their row as the categories arrive: click the tab
    // until it is the chosen one.
    void chooseTab(int id)
    {
        const QString name = QStringLiteral("courseCategory_%1").arg(id);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            click(name);
            QQuickItem* tab = shown(name);
            return tab && tab->property("highlighted").toBool();
        }, kUiMs)) << name.toStdString();
    }
    static QQuickWindow* topLevel(const QString& objectName)
    {
        for (QWindow* each : QGuiApplication::topLevelWindows())
            if (each->objectName() == objectName && each->isVisible())
                return qobject_cast<QQuickWindow*>(each);
        return nullptr;
    }
};

TEST_F(ClassroomWindow, TheGuideRecommendsACategoryListsItsCoursesAndPages)
{
    ASSERT_NE(openClassroom(), nullptr);
    // The guide leads the server's categories and shows the recommended courses.
    ASSERT_TRUE(waitShown(QStringLiteral("courseCategory_0")));
    EXPECT_EQ(text(QStringLiteral("courseCategory_0")), QStringLiteral("Guide"));
    EXPECT_EQ(text(QStringLiteral("courseCategory_3")), QStringLiteral("Sketching"));
    EXPECT_EQ(text(QStringLiteral("courseCategory_7")), QStringLiteral("Colour"));
    ASSERT_TRUE(waitCourses(courses(101, 3)));
    QQuickItem* counts = shownIn(QStringLiteral("courseCard_101"), QStringLiteral("courseCardCounts"));
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->property("text").toString(), QStringLiteral("101 learned · 1 praised"));
    EXPECT_EQ(pagesAsked(QStringLiteral("/api/course/index")), QStringList{QStringLiteral("1")});
    screenshot(QStringLiteral("classroom-guide"));

    chooseTab(7);
    ASSERT_TRUE(waitCourses(courses(701, 3)));
    const QList<orv::test::ApiRequest> asked = server->requests(QStringLiteral("/api/course/getByCateId"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue(QStringLiteral("cateId")), QStringLiteral("7"));
    EXPECT_EQ(asked[0].queryValue(QStringLiteral("pageNo")), QStringLiteral("1"));

    // The next page adds its courses; an empty page ends the paging.
    click(QStringLiteral("courseMoreButton"));
    ASSERT_TRUE(waitCourses(courses(701, 3) + courses(711, 3)));
    ASSERT_TRUE(waitShown(QStringLiteral("courseMoreButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* more = shown(QStringLiteral("courseMoreButton"));
        return more && more->isEnabled();
    }, kUiMs));
    click(QStringLiteral("courseMoreButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagesAsked(QStringLiteral("/api/course/getByCateId")).size() == 3; },
                                kUiMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("courseMoreButton")) == nullptr; }, kUiMs));
    EXPECT_EQ(pagesAsked(QStringLiteral("/api/course/getByCateId")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(courseNames(), courses(701, 3) + courses(711, 3));

    // Back on the guide its first page is asked for anew.
    chooseTab(0);
    ASSERT_TRUE(waitCourses(courses(101, 3)));
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(ClassroomWindow, ASignedInClickOpensTheCourseAndASignedOutOneAsksToSignIn)
{
    // The course detail shows its introduction in the web view.
    QString error;
    ASSERT_TRUE(loadWebView(&error)) << error.toStdString();
    ASSERT_NE(openClassroom(), nullptr);
    QQuickWindow* classroom = window;
    ASSERT_TRUE(waitCourses(courses(101, 3)));
    chooseTab(3);
    ASSERT_TRUE(waitCourses(courses(301, 3))) ;

    click(QStringLiteral("courseCard_302"));
    QQuickWindow* detail = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        detail = topLevel(QStringLiteral("courseDetailWindow"));
        return detail != nullptr;
    }, kUiMs));
    EXPECT_TRUE(routeWindows().contains(detail));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->requests(QStringLiteral("/api/course/detail")).isEmpty(); },
                                kUiMs));
    EXPECT_EQ(server->requests(QStringLiteral("/api/course/detail"))[0].queryValue(QStringLiteral("courseId")),
              QStringLiteral("302"));
    EXPECT_EQ(topLevel(QStringLiteral("loginWindow")), nullptr);
    detail->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topLevel(QStringLiteral("courseDetailWindow")) == nullptr; }, kUiMs));

    // Signed out: the sign-in window and nothing else.
    UserHelper::instance()->setIsLogin(false);
    ASSERT_TRUE(server->reset());
    window = classroom;
    click(QStringLiteral("courseCard_301"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topLevel(QStringLiteral("loginWindow")) != nullptr; }, kUiMs));
    EXPECT_EQ(topLevel(QStringLiteral("courseDetailWindow")), nullptr);
    EXPECT_TRUE(server->requests(QStringLiteral("/api/course/detail")).isEmpty());
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

TEST_F(ClassroomWindow, AServerErrorIsShownAndTryAgainRecovers)
{
    struct Case {
        const char* name;
        QJsonObject reply;
        QString message;
    };
    const std::vector<Case> cases = {
        {"refused", QJsonObject{{"json", QJsonObject{{"status", -1}, {"msg", QStringLiteral("分类不存在")}}}},
         QStringLiteral("分类不存在")},
        {"server down", QJsonObject{{"close", true}}, QStringLiteral("Could not reach the server.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->reset());
        ASSERT_NE(openClassroom(), nullptr);
        ASSERT_TRUE(waitCourses(courses(101, 3)));

        ASSERT_TRUE(answer(QStringLiteral("/api/course/getByCateId"), c.reply));
        chooseTab(3);
        ASSERT_TRUE(waitTextHas(QStringLiteral("classroomError"), c.message)) << text("classroomError").toStdString();
        EXPECT_TRUE(courseNames().isEmpty());
        screenshot(QStringLiteral("classroom-error-") + QString::fromLatin1(c.name).replace(' ', '-'));

        // The server is well again.
        ASSERT_TRUE(server->reset());
        click(QStringLiteral("classroomRetryButton"));
        ASSERT_TRUE(waitCourses(courses(301, 3)));
        EXPECT_EQ(shown(QStringLiteral("classroomError")), nullptr);
        closeAll();
    }
    EXPECT_TRUE(qmlProblems().isEmpty()) << qmlProblems().join('\n').toStdString();
}

} // namespace
