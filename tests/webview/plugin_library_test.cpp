// The built plug-in, loaded with QLibrary and initialised through its two C
// exports as the main program does, carrying and starting our own runtime.
// Runs in a process of its own: the QML module is registered process-wide.
#include "webview_test_support.h"

#include "RuntimeLibrary.h"
#include "rovuziv.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QResource>
#include <thread>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

bool moduleImports()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport ROvuZiv 1.0\nQtObject {}\n", QUrl());
    return component.isReady();
}

TEST(PluginLibrary, InitialisesWithOurRuntimeThroughItsExports)
{
    RuntimeSandbox sandbox;
    // CTest runs this case alone; run together with the binder's cases, the
    // module is already there and the load-time registration cannot be seen.
    const bool registeredBefore = moduleImports();

    QLibrary plugin(orv::test::builtFile(ORV_WEBVIEW_PLUGIN));
    ASSERT_TRUE(plugin.load()) << plugin.errorString().toStdString();
    auto initialize = reinterpret_cast<RovuzivInitializeFn*>(plugin.resolve("rovuziv_initialize"));
    auto lastError = reinterpret_cast<RovuzivLastErrorFn*>(plugin.resolve("rovuziv_last_error"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(lastError, nullptr);
    EXPECT_STREQ(lastError(), "");
    // Loading the library alone makes the module importable.
    if (!registeredBefore) {
        EXPECT_TRUE(moduleImports());
    }

    bool offThread = true;
    std::thread worker([&] { offThread = initialize(); });
    worker.join();
    EXPECT_FALSE(offThread);
    EXPECT_STREQ(lastError(), "rovuziv_initialize must run on the GUI thread after QGuiApplication construction");

    ASSERT_TRUE(initialize()) << lastError();
    EXPECT_STREQ(lastError(), "");
    EXPECT_TRUE(initialize());

    // The carried manifest names the runtime that was built, by its digest.
    const QByteArray runtime = readFile(orv::test::builtFile(ORV_LIVICORE_BUILT));
    ASSERT_FALSE(runtime.isEmpty());
    const QByteArray manifest = readFile(":/orvwebview/runtime/manifest.json");
    ASSERT_FALSE(manifest.isEmpty());
    EXPECT_EQ(manifest.count('\n'), manifest.count("\r\n"));
    const QJsonArray files = QJsonDocument::fromJson(manifest).object().value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value("path").toString(), runtimeFileName());
    EXPECT_EQ(files[0].toObject().value("sha256").toString().toLatin1(), sha256Hex(runtime));
    EXPECT_EQ(readFile(":/orvwebview/runtime/" + runtimeFileName()), runtime);
    const QStringList resources{":/orvwebview/runtime/manifest.json", ":/orvwebview/runtime/" + runtimeFileName(),
                                ":/qt/qml/ROvuZiv/qmldir"};
    for (const QString& path : resources)
        EXPECT_EQ(QResource(path).compressionAlgorithm(), QResource::NoCompression) << path.toStdString();

    EXPECT_EQ(readFile(sandbox.cacheHome() + "/OrvWebView/" + sha256Hex(manifest) + "/" + runtimeFileName()), runtime);

    EXPECT_EQ(readFile(":/qt/qml/ROvuZiv/qmldir"),
              "module ROvuZiv\nlinktarget orvwebview\noptional plugin orvwebview\nclassname ROvuZivPlugin\n"
              "typeinfo orvwebview.qmltypes\ndepends QtQuick\ndepends QtWebChannel\nprefer :/qt/qml/ROvuZiv/\n");
    EXPECT_TRUE(moduleImports());
}

} // namespace
