#pragma once

#include "controller/BaseController.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class NetworkCallable;

namespace orv::app {
class RemoteCloudDraftWithFile;
class RequestBodyCreateFolder;
} // namespace orv::app

// The cloud draft calls of the server API ("/api/draft/..."). Each sends one
// request with the common parameters and reports through the callable; none
// waits. Call on the GUI thread.
class CloudDraftController : public BaseController {
    Q_OBJECT
public:
    static CloudDraftController* instance();

    // Storage record and the folder and draft lists; a successful reply also
    // stores the user's storage record before the callable hears of it.
    void info(int folderVersion, int draftListVersion, NetworkCallable* callable);
    void addFolder(int version, qint64 parentId, const QList<orv::app::RequestBodyCreateFolder*>& folders,
                   NetworkCallable* callable);
    void delDraftV2(int userId, int version, const QList<qint64>& draftIds, NetworkCallable* callable);
    void delFolder(int userId, int version, const QList<qint64>& folderIds, NetworkCallable* callable);
    void getDraftFiles(int userId, const QList<qint64>& draftIds, NetworkCallable* callable);
    void getCloudDraftStorage(int userId, NetworkCallable* callable);
    void moveFolderAndDraft(int userId, const QList<qint64>& folderIds, const QList<qint64>& draftIds, qint64 moveTo,
                            int draftListVersion, int folderVersion, NetworkCallable* callable);
    void renameFolder(int userId, const QString& name, const QString& version, const QString& folderId,
                      NetworkCallable* callable);
    void syncDraftV2(int userId, orv::app::RemoteCloudDraftWithFile* draft, NetworkCallable* callable);

private:
    explicit CloudDraftController(QObject* parent = nullptr);
};

// The outcome of one request made and waited for by requestAndWait.
struct CloudDraftReply {
    bool ok = false;      // the request ended with success(body)
    int httpStatus = 0;   // from error(status, ...) when !ok
    QString errorText;    // likewise
    QString body;         // the reply text when ok
};

// Issues a request on the GUI thread and waits for its outcome. issue runs
// on the GUI thread with a callable made there; it starts exactly one
// request on it. Safe from any thread: a finish that comes before the
// caller waits is not lost, and on the GUI thread a local event loop runs.
// Gives up with httpStatus 0 and a time-out text after timeoutMs.
CloudDraftReply cloudDraftRequestAndWait(const std::function<void(NetworkCallable*)>& issue,
                                         int timeoutMs = 120000);

// The application is ending: every wait in cloudDraftRequestAndWait ends at
// once with no answer (httpStatus 0), and later ones do not wait at all, as
// the GUI thread that would deliver their replies runs no events any more.
// false takes the flag back (tests that go on after a simulated exit).
void cloudDraftSetShuttingDown(bool shuttingDown);
bool cloudDraftShuttingDown();

// Tests only: run on a waiting worker after its request was handed to the
// GUI thread and before it waits, to let the request end first. Empty: none.
void cloudDraftSetWaitHookForTesting(std::function<void()> hook);

// The reply record of a waited request: the parser's record for a success,
// else a new record whose status is the HTTP status and whose message is
// the error text (never a success). Never null.
template <class R>
std::unique_ptr<R> cloudDraftResult(const CloudDraftReply& reply, const std::function<R*(const QString&)>& parse)
{
    if (reply.ok) {
        if (R* parsed = parse(reply.body))
            return std::unique_ptr<R>(parsed);
    }
    auto record = std::make_unique<R>();
    record->setStatus(reply.ok ? 0 : (reply.httpStatus == 1 ? 0 : reply.httpStatus));
    record->setMsg(reply.errorText);
    return record;
}
