// The five controllers as QML types of the module "orvina": creatable, and
// their calls reachable from a script with the script's own outcome object.
#include "controller/CourseController.h"
#include "controller/CrashController.h"
#include "controller/DraftController.h"
#include "controller/MaterialCloudController.h"
#include "controller/WorkController.h"
#include "main/QmlRegistration.h"

#include "crash_fixture.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>

namespace orv::test {
namespace {

class CrashQmlTest : public CrashControllerTest {};

TEST_F(CrashQmlTest, ControllersAreCreatableAndCallableFromQml)
{
    static bool registered = false;
    if (!registered) {
        orv::app::registerQmlTypes();
        registered = true;
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml
import orvina 1.0
QtObject {
    property var crash: CrashController {}
    property var cloud: MaterialCloudController {}
    property var course: CourseController {}
    property var work: WorkController {}
    property var draft: DraftController {}
    property var outcome: NetworkCallable {}
    property string result: ""
    property var conn: Connections {
        target: outcome
        function onSuccess(text) { result = text }
    }
    function run() {
        course.index(3, outcome)
        cloud.delFolderOrFile(2, 1)
        return work.existWork("nothing") === false && work.toDraftModel("w", 1, "d") === null
    }
}
)",
                      QUrl(QStringLiteral("qrc:/crash_qml_test.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    for (const char* name : {"crash", "cloud", "course", "work", "draft"})
        EXPECT_NE(root->property(name).value<QObject*>(), nullptr) << name;
    EXPECT_NE(qobject_cast<CrashController*>(root->property("crash").value<QObject*>()), nullptr);

    QVariant ok;
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "run", Q_RETURN_ARG(QVariant, ok)));
    EXPECT_TRUE(ok.toBool());
    ASSERT_TRUE(crashWaitFor([&] { return !root->property("result").toString().isEmpty(); }));
    const QList<ApiRequest> index = server().requests(QStringLiteral("/api/course/index"));
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0].queryValue(QStringLiteral("pageNo")), QStringLiteral("3"));
    // The screens' short call sends the default id list, one 0.
    const QList<ApiRequest> del = awaitRequests(QStringLiteral("/api/cloud/del"));
    ASSERT_EQ(del.size(), 1);
    EXPECT_EQ(del[0].queryValue(QStringLiteral("ids[]")), QStringLiteral("0"));
    EXPECT_EQ(del[0].queryValue(QStringLiteral("type")), QStringLiteral("2"));
}

// The main window's start calls: the server asking for the logs more than
// once in a run sends them once, and the person's own ask while that upload
// runs joins it and hears how it went.
TEST_F(CrashQmlTest, StartCallsSendTheLogsOncePerRun)
{
    static bool registered = false;
    if (!registered) {
        orv::app::registerQmlTypes();
        registered = true;
    }
    ASSERT_TRUE(crashWriteFile(root() + QStringLiteral("/log/orvina_20261217.log"), "log"));
    ASSERT_TRUE(crashWriteFile(CrashController::upgradeSessionsDir() + QStringLiteral("/s1/helper.log"), "h1"));
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/home/StartCalls.qml")));
    std::unique_ptr<QObject> start(component.create());
    ASSERT_TRUE(start) << component.errorString().toStdString();
    auto* logs = qobject_cast<CrashController*>(start->property("logs").value<QObject*>());
    ASSERT_NE(logs, nullptr);
    int textStarts = 0;
    int textEnds = 0;
    QObject::connect(logs, &CrashController::startUploadTextLog, logs, [&] { ++textStarts; });
    QObject::connect(logs, &CrashController::successUploadTextLog, logs, [&] { ++textEnds; });
    const QVariant asking = QJsonDocument::fromJson(
                                R"({"dynamicsConfig":[{"key":"log.upload.switch","values":"1"}]})")
                                .toVariant();
    ASSERT_TRUE(QMetaObject::invokeMethod(start.get(), "readDictionary", Q_ARG(QVariant, asking)));
    ASSERT_TRUE(QMetaObject::invokeMethod(start.get(), "sendLogs"));
    EXPECT_EQ(textStarts, 1);
    ASSERT_TRUE(crashWaitFor([&] { return textEnds == 1 && !start->property("upgradeLogAsked").toBool(); }));
    EXPECT_FALSE(start->property("textLogAsked").toBool());
    EXPECT_FALSE(start->property("anyFailed").toBool());
    EXPECT_EQ(start->property("outcomes").toStringList().size(), 2);
    // The server asks again later in the run: nothing more is sent.
    ASSERT_TRUE(QMetaObject::invokeMethod(start.get(), "readDictionary", Q_ARG(QVariant, asking)));
    EXPECT_EQ(textStarts, 1);
    EXPECT_EQ(awaitRequests(QStringLiteral("/api/log/uploadCrashCollect"), 2).size(), 2); // text and update logs
    EXPECT_EQ(oss->uploadCount(), 2u);
}

} // namespace
} // namespace orv::test
