#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

#include <functional>

// The pure steps of a product upload: reading the page's configuration,
// mapping transfer progress, and choosing what an image upload sends.
namespace orv::app::product {

// The configuration a product page hands to every upload; missing keys
// read as 0 or empty.
struct UploadConfig {
    int ossBucket = 0;
    int ossScene = 0;
    int ossType = 0;
    int space = 0;
    int maxCount = 0;
    qint64 maxSize = 0; // MB per file; 0 means 65535
    QString folderName;
    QString suffix;

    static UploadConfig fromJson(const QJsonObject& json);
    // The page names the key's folder and suffix: a folder of plain names
    // separated by single "/" (no "." or ".." step, no leading "/"), and a
    // suffix that is "*" or a dot with letters and digits. Both may be empty.
    bool keyPartsSafe() const;
    qint64 limitMb() const { return maxSize == 0 ? 65535 : maxSize; }
    // 64-bit: 65535 MB does not fit 32 bits.
    qint64 limitBytes() const { return limitMb() * 1048576LL; }
};

// low + transferred * span / total, clamped to [low, high]; reports with a
// total of 0 or less are ignored.
int mapProgress(qint64 transferred, qint64 total, int low, int span, int high);
// The object store's progress callback over mapProgress.
std::function<void(quint64, qint64, qint64, void*)> progressMapper(std::function<void(int)> report, int low, int span,
                                                                  int high);

// What one image upload sends and under which key suffix.
struct ImagePlan {
    QString suffix;     // the key's suffix
    QString uploadPath; // the converted copy, or the user's own file
    QSize size;         // of the picture that is sent
};
// Pictures go as PNG data (converted into convertedPath). A GIF that keeps a
// ".gif" key goes as it is, so its animation survives. With the suffix "*"
// each image chooses its own: ".gif" for a GIF, ".png" otherwise.
ImagePlan planImage(const QString& file, const QString& configuredSuffix, const QString& convertedPath);

} // namespace orv::app::product
