#include "controller/CourseController.h"

#include "helper/UserHelper.h"

#include <QJsonObject>
#include <QUrl>

namespace {

// "targetType" of a course among the praised targets.
constexpr int kCourseTargetType = 3;

void courseSend(NetworkParams* params, NetworkCallable* callable)
{
    BaseController::commonParams(params);
    params->go(callable);
}

QString courseEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

CourseController::CourseController(QObject* parent) : BaseController(parent) {}

void CourseController::index(int pageNo, NetworkCallable* callable)
{
    // The common "userId" replaces this empty one.
    courseSend(Network::instance()
             ->get(BaseController::apiUrl(QStringLiteral("/api/course/index")))
             ->addQuery(QStringLiteral("userId"), QString())
             ->addQuery(QStringLiteral("pageNo"), pageNo),
         callable);
}

void CourseController::getByCateId(int pageNo, int cateId, NetworkCallable* callable)
{
    const QString path = QStringLiteral("/api/course/getByCateId?userId=&pageNo=%1&orderType=2&courseLevel[]=1&"
                                        "courseLevel[]=2&cateId=%2")
                             .arg(pageNo)
                             .arg(cateId);
    courseSend(Network::instance()->get(BaseController::apiUrl(path)), callable);
}

void CourseController::detail(int courseId, NetworkCallable* callable)
{
    // Signed out, the id is -1 as in the common items; the token is empty.
    const UserHelper* session = UserHelper::instance();
    const QJsonObject user = session->user();
    const bool signedIn = session->isLogin() && user.contains(QStringLiteral("id"));
    const QString userId =
        signedIn ? QString::number(user.value(QStringLiteral("id")).toDouble(), 'g', 17) : QStringLiteral("-1");
    const QString token = signedIn ? user.value(QStringLiteral("tokeninfo"))
                                         .toObject()
                                         .value(QStringLiteral("token"))
                                         .toString()
                                   : QString();
    const QString path = QStringLiteral("/api/course/detail?userId=%1&courseId=%2&token=%3")
                             .arg(courseEncoded(userId))
                             .arg(courseId)
                             .arg(courseEncoded(token));
    courseSend(Network::instance()->get(BaseController::apiUrl(path)), callable);
}

void CourseController::collect(int courseId, NetworkCallable* callable)
{
    courseSend(Network::instance()
             ->postJson(BaseController::apiUrl(QStringLiteral("/api/course/collect")))
             ->add(QStringLiteral("courseId"), courseId),
         callable);
}

void CourseController::uncollect(int courseId, NetworkCallable* callable)
{
    courseSend(Network::instance()
             ->putJson(BaseController::apiUrl(QStringLiteral("/api/course/uncollect")))
             ->add(QStringLiteral("courseId"), courseId),
         callable);
}

void CourseController::praise(int courseId, NetworkCallable* callable)
{
    courseSend(Network::instance()
             ->postJson(BaseController::apiUrl(QStringLiteral("/api/praise/praise")))
             ->add(QStringLiteral("targetType"), kCourseTargetType)
             ->add(QStringLiteral("targetValue"), courseId),
         callable);
}

void CourseController::unpraise(int courseId, NetworkCallable* callable)
{
    courseSend(Network::instance()
             ->postJson(BaseController::apiUrl(QStringLiteral("/api/praise/unPraise")))
             ->add(QStringLiteral("targetType"), kCourseTargetType)
             ->add(QStringLiteral("targetValue"), courseId),
         callable);
}
