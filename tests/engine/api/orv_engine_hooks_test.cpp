#include "api/OrvEngine.h"

#include "EngineServices.h"
#include "PendingBrushShader.h"
#include "platform/aes_cipher.h"
#include "platform/engine_keys.h"

#include "../paint_engine/log_capture.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

class MapStore : public KeyValueStore {
public:
    QString getKeyValue(const QString& key) override { return values.value(key); }
    void setKeyValue(const QString& key, const QString& value) override { values.insert(key, value); }
    QHash<QString, QString> values;
};

QByteArray decipher(const QString& base64)
{
    const auto cipher = orv::platform::AesCipher::fromPassPhrase(orv::platform::EngineKeys::crashReportPassPhrase());
    QByteArray plain;
    EXPECT_TRUE(cipher.decrypt(QByteArray::fromBase64(base64.toLatin1()), &plain));
    return plain;
}

} // namespace

TEST(OrvEngineHooks, ShaderCrashFlag)
{
    MapStore store;
    engineServices().keyValueStore = [&] { return &store; };
    EXPECT_FALSE(OrvEngine::shaderCrashLastRun()); // missing key
    for (auto [value, crashed] : {std::pair{"pre", true}, std::pair{"over", false}, std::pair{"clear", false},
                                  std::pair{"", false}, std::pair{"PRE", false}}) {
        store.values[QStringLiteral("shader_pre_init")] = QString::fromLatin1(value);
        LogCapture log;
        EXPECT_EQ(OrvEngine::shaderCrashLastRun(), crashed) << value;
        EXPECT_TRUE(log.contains(QStringLiteral("shaderCrashLastRun=") + (crashed ? "true" : "false")));
    }
    OrvEngine::clearShaderCrashFlag();
    EXPECT_EQ(store.values.value(QStringLiteral("shader_pre_init")), QStringLiteral("clear"));
    EXPECT_FALSE(OrvEngine::shaderCrashLastRun());
    engineServices().keyValueStore = nullptr;
}

TEST(OrvEngineHooks, CrashReportEnciphersThePendingSources)
{
    pendingVertexSource.clear();
    pendingFragmentSource.clear();
    EXPECT_EQ(OrvEngine::getBrushShader2CrashInfo(), QStringLiteral("[glCrash] no pending\n"));

    pendingVertexSource = "void main() { /* vertex */ }";
    pendingFragmentSource = "void main() { /* fragment */ }";
    for (bool beforeDraw : {false, true}) {
        pendingBeforeDraw = beforeDraw;
        const QStringList lines = OrvEngine::getBrushShader2CrashInfo().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral("[glCrash] beforeDraw=%1").arg(beforeDraw ? 1 : 0));
        ASSERT_TRUE(lines[1].startsWith(QStringLiteral("[glCrash] v=")));
        ASSERT_TRUE(lines[2].startsWith(QStringLiteral("[glCrash] f=")));
        EXPECT_EQ(decipher(lines[1].mid(12)), pendingVertexSource);
        EXPECT_EQ(decipher(lines[2].mid(12)), pendingFragmentSource);
        EXPECT_TRUE(lines[3].isEmpty());
    }
    pendingVertexSource.clear();
    pendingFragmentSource.clear();
    pendingBeforeDraw = false;
}

TEST(OrvEngineHooks, HostCallbacksAreCalledOnlyWhenSet)
{
    OrvEngine::closeNewHandlerOnce(); // nothing stored: nothing happens
    OrvEngine::resetNewHandler();
    OrvEngine::uploadBussinessLog(1, 2, QStringLiteral("x"));

    QStringList calls;
    OrvEngine::setCloseNewHandlerCallback([&] { calls << QStringLiteral("suspend"); }, [&] { calls << QStringLiteral("restore"); });
    std::function<void(int, int, const QString&)> upload = [&](int a, int b, const QString& t) {
        calls << QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(t);
    };
    OrvEngine::setUploadBussinessLogCallback(upload);
    OrvEngine::closeNewHandlerOnce();
    OrvEngine::resetNewHandler();
    OrvEngine::uploadBussinessLog(5, 6, QStringLiteral("text"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("suspend"), QStringLiteral("restore"), QStringLiteral("5 6 text")}));

    OrvEngine::setCloseNewHandlerCallback({}, {});
    std::function<void(int, int, const QString&)> none;
    OrvEngine::setUploadBussinessLogCallback(none);
}
