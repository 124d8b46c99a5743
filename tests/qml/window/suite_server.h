#pragma once

// One loopback API server for a whole test suite, with the named route
// modules, and the program pointed at it for each test.
#include "ApiServer.h"

#include "helper/AppInfo.h"

#include <gtest/gtest.h>

namespace orv::test {

class LoopbackApiTest : public ::testing::Test {
protected:
    // From the suite's SetUpTestSuite.
    static void startServer(const QStringList& routes)
    {
        auto* server = new ApiServer(ApiServer::Options{false, routes});
        QString why;
        if (server->start(&why)) {
            s_server = server;
            return;
        }
        delete server;
        ADD_FAILURE() << "API server: " << why.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_server, nullptr);
        ASSERT_TRUE(s_server->reset());
        m_keptBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(s_server->baseUrl());
    }
    void TearDown() override { AppInfo::instance()->setBaseUrl(m_keptBase); }

    inline static ApiServer* s_server = nullptr;

private:
    QString m_keptBase;
};

} // namespace orv::test
