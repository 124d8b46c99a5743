#include "controller/ProductUploadSteps.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>

namespace orv::app::product {

UploadConfig UploadConfig::fromJson(const QJsonObject& json)
{
    UploadConfig c;
    c.ossBucket = json.value(QStringLiteral("ossBucket")).toInt();
    c.ossScene = json.value(QStringLiteral("ossScene")).toInt();
    c.ossType = json.value(QStringLiteral("ossType")).toInt();
    c.space = json.value(QStringLiteral("space")).toInt();
    c.maxCount = json.value(QStringLiteral("maxCount")).toInt();
    c.maxSize = qint64(json.value(QStringLiteral("maxSize")).toDouble());
    c.folderName = json.value(QStringLiteral("folderName")).toString();
    c.suffix = json.value(QStringLiteral("suffix")).toString();
    return c;
}

bool UploadConfig::keyPartsSafe() const
{
    static const QRegularExpression kFolder(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*$"));
    static const QRegularExpression kSuffix(QStringLiteral("^(\\*|\\.[A-Za-z0-9]{1,10})$"));
    const bool folderOk = folderName.isEmpty() || (folderName.size() <= 128 && kFolder.match(folderName).hasMatch());
    const bool suffixOk = suffix.isEmpty() || kSuffix.match(suffix).hasMatch();
    return folderOk && suffixOk;
}

int mapProgress(qint64 transferred, qint64 total, int low, int span, int high)
{
    if (total <= 0)
        return -1;
    const qint64 value = low + transferred * span / total;
    return int(std::clamp<qint64>(value, low, high));
}

std::function<void(quint64, qint64, qint64, void*)> progressMapper(std::function<void(int)> report, int low, int span,
                                                                  int high)
{
    return [report = std::move(report), low, span, high](quint64, qint64 transferred, qint64 total, void*) {
        const int value = mapProgress(transferred, total, low, span, high);
        if (value >= 0)
            report(value);
    };
}

namespace {
bool isGif(const QString& file)
{
    QImageReader reader(file);
    return reader.format() == "gif" || QFileInfo(file).suffix().toLower() == QStringLiteral("gif");
}
} // namespace

ImagePlan planImage(const QString& file, const QString& configuredSuffix, const QString& convertedPath)
{
    ImagePlan plan;
    const bool gif = isGif(file);
    if (configuredSuffix == QStringLiteral("*"))
        plan.suffix = QFileInfo(file).suffix().toLower() == QStringLiteral("gif") ? QStringLiteral(".gif")
                                                                                  : QStringLiteral(".png");
    else
        plan.suffix = configuredSuffix;

    if (gif && plan.suffix.toLower() == QStringLiteral(".gif")) {
        plan.uploadPath = file;
    } else {
        const QImage image(file);
        plan.uploadPath = !image.isNull() && image.save(convertedPath, "PNG") ? convertedPath : file;
    }
    QImageReader reader(plan.uploadPath);
    plan.size = reader.size();
    if (!plan.size.isValid())
        plan.size = QImage(plan.uploadPath).size();
    if (!plan.size.isValid())
        plan.size = QSize(0, 0);
    return plan;
}

} // namespace orv::app::product
