#pragma once

#include "common/Single.h"

#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

class CoreAssertsManager {
public:
    virtual ~CoreAssertsManager() = default;
    virtual void onInit() = 0;
    virtual QImage readImage(QString path, int maxWidth, int maxHeight) = 0;
    virtual QJsonDocument readJson(QString path) = 0;
};

// The one reader of the engine's built-in resources under ":/orveng/".
// Stateless; every call may come from any thread. Paths that leave the tree
// are refused; missing and undecipherable entries give empty results with a
// warning in the log.
class AssertsManager : public CoreAssertsManager, public Single<AssertsManager> {
public:
    static constexpr const char* kPrefix = ":/orveng/";

    // Registers the large resource bundle.
    void onInit() override;
    // Deciphers paths in the enciphered folders; scales down to fit the
    // bounds when both are positive.
    QImage readImage(QString path, int maxWidth, int maxHeight) override;
    QJsonDocument readJson(QString path) override;

    static void normalizePath(QString& path);
    // Plain read of a resource of any size; an allocation failure gives an
    // empty array instead of ending the process.
    static QByteArray read(QString path);
    static QByteArray readRaw(QString path);
    static QByteArray decrypt(const QByteArray& data);
    static QByteArray readDecrypted(QString path);
    // Full resource paths of every file below folder, a folder's own files
    // before those of its sub-folders.
    static QStringList listFiles(QString folder);
    static QStringList listFileNames(QString folder);

private:
    friend class Single<AssertsManager>;
    AssertsManager() = default;
};
