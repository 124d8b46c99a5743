#include "drafts_test_support.h"

#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <thread>

namespace orv::test {

void DraftsTest::SetUp()
{
    m_root = std::make_unique<QTemporaryDir>(workDir() + QStringLiteral("/drafts-XXXXXX"));
    ASSERT_TRUE(m_root->isValid());
    orv::paths::setWorkRootPath(m_root->path());
    orv::paths::createWorkFolders();
    orv::drafts::setGlobalIoPoster([this](int64_t delay, orv::drafts::Job job) {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_jobs.emplace_back(delay, std::move(job));
    });
    orv::drafts::setClock([this] { return now.load(); });
    db = Database::getInstance();
    db->onInit();
    manager = DraftManager::getInstance();
    manager->forgetTree();
    DraftManager::services() = {};
    draftLoadServices() = {};
}

void DraftsTest::TearDown()
{
    if (!m_ownConnection.isEmpty()) {
        {
            QSqlDatabase own = QSqlDatabase::database(m_ownConnection, false);
            own.close();
        }
        QSqlDatabase::removeDatabase(m_ownConnection);
    }
    manager->forgetTree();
    DraftManager::services() = {};
    draftLoadServices() = {};
    orv::drafts::setGlobalIoPoster({});
    orv::drafts::setClock({});
}

int DraftsTest::runJobs(int64_t maxDelayMs)
{
    int ran = 0;
    for (;;) {
        orv::drafts::Job job;
        {
            std::lock_guard<std::mutex> lock(m_jobsMutex);
            auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [maxDelayMs](const auto& j) { return j.first <= maxDelayMs; });
            if (it == m_jobs.end())
                return ran;
            job = std::move(it->second);
            m_jobs.erase(it);
        }
        job();
        ++ran;
    }
}

int64_t DraftsTest::queuedDelay(int index) const
{
    std::lock_guard<std::mutex> lock(m_jobsMutex);
    return index < int(m_jobs.size()) ? m_jobs.at(size_t(index)).first : -1;
}

int DraftsTest::queuedJobs() const
{
    std::lock_guard<std::mutex> lock(m_jobsMutex);
    return int(m_jobs.size());
}

QString DraftsTest::draftsDir() const
{
    return root() + QStringLiteral("/drafts");
}

QSqlDatabase DraftsTest::openOwnConnection()
{
    if (m_ownConnection.isEmpty()) {
        m_ownConnection = QStringLiteral("drafts_test_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase own = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_ownConnection);
        own.setDatabaseName(root() + QStringLiteral("/db/orvina_eng5.db"));
        EXPECT_TRUE(own.open()) << own.lastError().text().toStdString();
        QSqlQuery(own).exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    }
    return QSqlDatabase::database(m_ownConnection, false);
}

QString DraftsTest::makeDraftFolder(const QString& id, const QList<std::pair<QString, QByteArray>>& files)
{
    const QString folder = draftsDir() + QLatin1Char('/') + id;
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : files) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    return folder;
}

DraftEntity* DraftsTest::storeSavedDraft(const QString& title, const QString& parentId, int64_t recycleTime)
{
    const QString id = DraftEntity::newDraftId();
    makeDraftFolder(id, {{QStringLiteral("paint_as.dat"), QByteArray()}});
    ExportDraftInfo info;
    info.set_foldername(id.toStdString());
    info.set_title(title.toStdString());
    info.set_parentfolderid(parentId.toStdString());
    info.set_recycletime(recycleTime);
    info.set_paintver(49);
    std::string bytes;
    info.SerializeToString(&bytes);
    DraftEntity* draft = DraftEntity::fromDatabase(id, QByteArray::fromStdString(bytes));
    EXPECT_NE(draft, nullptr);
    EXPECT_TRUE(draft && draft->saveInfo());
    EXPECT_TRUE(db->addOrUpdateDraft(draft, nullptr));
    return draft;
}

int64_t DraftsTest::rowCount(const QString& table)
{
    QSqlQuery q(openOwnConnection());
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

NewDraftParams blankParams(const QString& title, int width, int height)
{
    NewDraftParams p;
    p.title = title;
    p.width = width;
    p.height = height;
    return p;
}

} // namespace orv::test
