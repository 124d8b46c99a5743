#include "network_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

TEST(NetworkModel, BuildersChainAndKeepTheLastValueOfAKey)
{
    Network client;
    NetworkParams* p = client.postForm(QStringLiteral("http://127.0.0.1:1/x"));
    EXPECT_EQ(p->add(QStringLiteral("k"), 1)->add(QStringLiteral("k"), 2), p);
    EXPECT_EQ(p->_paramMap.value(QStringLiteral("k")).toInt(), 2);
    p->addQueryList(QStringLiteral("ids"), {});
    EXPECT_FALSE(p->_queryListMap.contains(QStringLiteral("ids")));
    p->addQueryList(QStringLiteral("ids"), {7})->addQueryList(QStringLiteral("ids"), {8, 9});
    EXPECT_EQ(p->_queryListMap.value(QStringLiteral("ids")), (QVariantList{7, 8, 9}));
    p->toDownload(QStringLiteral("/tmp/x"));
    ASSERT_NE(p->_downloadParam, nullptr);
    EXPECT_FALSE(p->_downloadParam->append);
}

} // namespace
