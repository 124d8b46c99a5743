#pragma once

#include "manager/DraftStoreManager.h"

#include <EnginePaths.h>
#include <OrvEngine.h>
#include <manager/Database.h>
#include <manager/DraftManager.h>
#include <manager/DraftRuntime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {

// A fresh work root with a new engine database and draft tree; jobs for the
// engine's IO thread are dropped (they only tidy caches of the work root).
class DraftStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_out.isValid());
        m_oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        orv::drafts::setGlobalIoPoster([](int64_t, orv::drafts::Job) {});
        Database::getInstance()->onInit();
        ::DraftManager::getInstance()->forgetTree();
        ::DraftManager::services() = ::DraftManager::defaultServices();
        store = std::make_unique<orv::app::DraftManager>();
    }
    void TearDown() override
    {
        store.reset();
        ::DraftManager::getInstance()->forgetTree();
        orv::drafts::setGlobalIoPoster({});
        orv::paths::setWorkRootPath(m_oldRoot);
    }

    QString outPath(const QString& name) const { return m_out.filePath(name); }
    // The work root the engine's drafts live under.
    QString workRoot() const { return m_root.path(); }

    orv::app::DraftModel* newDraft(const QString& title, orv::app::DraftFolderModel* folder = nullptr)
    {
        orv::app::NewDraftParamsModel params;
        params.setTitle(title);
        params.setWidth(640);
        params.setHeight(480);
        return store->createDraft(&params, folder);
    }

    // A draft with one file, so that it has something to pack.
    orv::app::DraftModel* newDraftWithFile(const QString& title)
    {
        orv::app::DraftModel* draft = newDraft(title);
        if (!draft || !draft->getInternalDraft())
            return draft;
        QFile file(draft->getInternalDraft()->getPath() + QStringLiteral("/paint.dat"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'p'));
        return draft;
    }

    static QStringList idsOf(const QList<OrvDraft*>& drafts)
    {
        QStringList ids;
        for (OrvDraft* d : drafts)
            ids << d->getId();
        return ids;
    }

    std::unique_ptr<orv::app::DraftManager> store;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_out;
    QString m_oldRoot;
};

} // namespace orv::test
