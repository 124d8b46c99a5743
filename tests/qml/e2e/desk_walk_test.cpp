// The cloud desk's brushes and templates as a person moves them, against
// the loopback API server and object store: brushes of the library go up
// (a first batch stopped on its way), a draft of the home goes up as a
// template; then the desk's files come down again, the brush package into
// the brush library and the template onto the home.
#include "network_walk.h"

namespace e2e {
namespace desk_walk {

// The home's top bar, whose buttons end at its right: the cloud desk's
// button.
inline QPoint deskButton(const QRect& window) { return {window.width() - 452, 64}; }
// The desk's categories, its upload button (at the right end of the bar,
// whatever its text) and the stop button of a running upload.
const QPoint picturesTab(56, 59), brushesTab(152, 59), templatesTab(386, 59);
const QPoint uploadButton(1000, 59), stopButton(1010, 660);
// The chooser, centred on the window: its rows (36 px for a brush, 60 px
// for a draft with its cover) and its Choose button.
inline QPoint brushRow(int n) { return {514, 161 + 36 * n}; }
const QPoint firstDraftRow(514, 176);
const QPoint chooseOk(697, 584);
const QRect chooserArea(280, 60, 480, 560);
// The line at the foot of the window that says what happened last.
const QRect messageLine(12, 646, 700, 28);
// The chooser's list, the first file of the desk's grid and the grid's
// download button.
const QRect chooserList(300, 120, 440, 430);
const QPoint firstFile(344, 220), downloadButton(835, 103);
// The download button's text and arrow, grey until a file is chosen.
const QRect downloadLabel(782, 92, 110, 24);
inline bool isLitLabel(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }
// The home's second cover, signed in (below the cloud bar).
const QRect secondCover(514, 169, 217, 163);

TEST_F(EndToEndNetwork, DeskUploadsBrushesAndADraftAndTheirDownloadsLandInThePrograms)
{
    pointAtServers(true);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("d01-home"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(paintADraft(homeWin, QStringLiteral("d02-draft")));
    shot(QStringLiteral("d02-draft"), *homeWin);

    std::optional<ProgramWindow> desk;
    ASSERT_TRUE(actUntil(QStringLiteral("d03-desk"), [&] { click(*homeWin, deskButton(homeWin->rect)); },
                         [&] { return (desk = namedWindow(QStringLiteral("Cloud desk"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*desk, QStringLiteral("d03-desk")));
    shot(QStringLiteral("d03-desk"), *desk);

    // Brushes: the library's list to tick from.
    ASSERT_TRUE(clickUntilChanged(*desk, brushesTab, QRect(0, 30, 1040, 60), QStringLiteral("d04-brushes")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d04-brushes")));
    ASSERT_TRUE(clickUntilChanged(*desk, uploadButton, QRect(280, 60, 480, 560), QStringLiteral("d04-brushes"), 5000));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d04-brushes")));
    shot(QStringLiteral("d04-brushes"), *desk);
    const auto tickAndChoose = [&](const std::vector<QPoint>& rows, const QString& step) {
        for (const QPoint& row : rows)
            if (!clickUntilChanged(*desk, row, chooserArea, step, 50) || !waitStill(*desk, step))
                return false;
        return clickUntilChanged(*desk, chooseOk, chooserArea, step, 5000);
    };
    const auto openChooser = [&](const QString& step) {
        return clickUntilChanged(*desk, uploadButton, chooserArea, step, 5000) && waitStill(*desk, step);
    };
    // Chosen when the download button lights: the grid's header also
    // changes as a category's files arrive, which a click before them
    // would have been taken for.
    const auto chooseFirstFile = [&](const QString& step) {
        return actUntil(step, [&] { click(*desk, firstFile); },
                        [&] { return countIf(grabIn(*desk, downloadLabel), isLitLabel) > 60; });
    };

    // The first batch is stopped while its first transfer waits.
    ASSERT_TRUE(m_oss.store().addFault({{"method", "PUT"}, {"key", "c_brush"}, {"hold", true}}));
    const int held = m_oss.store().heldCount();
    ASSERT_TRUE(tickAndChoose({brushRow(0), brushRow(1)}, QStringLiteral("d05-stopped")));
    ASSERT_TRUE(waitFor(QStringLiteral("d05-stopped"), [&] { return m_oss.store().heldCount() > held; }));
    shot(QStringLiteral("d05-uploading"), *desk);
    click(*desk, stopButton);
    ASSERT_TRUE(m_oss.store().release());
    ASSERT_TRUE(waitFor(QStringLiteral("d05-stopped"),
                        [&] { return countIf(grabIn(*desk, messageLine), isDangerRed) > 30; }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d05-stopped")));
    shot(QStringLiteral("d05-stopped"), *desk);
    EXPECT_TRUE(m_api.requests(QStringLiteral("/api/cloud/uploadFile")).isEmpty());

    // Again, whole: both brushes reported to the desk.
    ASSERT_TRUE(openChooser(QStringLiteral("d06-brushes-sent")));
    ASSERT_TRUE(tickAndChoose({brushRow(0), brushRow(1)}, QStringLiteral("d06-brushes-sent")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/uploadFile"), 2, kStepMs));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d06-brushes-sent")));
    shot(QStringLiteral("d06-brushes-sent"), *desk);
    for (const orv::test::ApiRequest& r : m_api.requests(QStringLiteral("/api/cloud/uploadFile")))
        EXPECT_EQ(r.queryValue(QStringLiteral("cate")), QStringLiteral("1"));

    // A template: the draft of the home.
    ASSERT_TRUE(clickUntilChanged(*desk, templatesTab, QRect(0, 30, 1040, 60), QStringLiteral("d07-template")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d07-template")));
    ASSERT_TRUE(openChooser(QStringLiteral("d07-template")));
    shot(QStringLiteral("d07-template"), *desk);
    ASSERT_TRUE(tickAndChoose({firstDraftRow}, QStringLiteral("d07-template")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/uploadFile"), 3, kStepMs));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/cloud/uploadFile")).queryValue(QStringLiteral("cate")), QStringLiteral("3"));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d08-template-sent")));
    shot(QStringLiteral("d08-template-sent"), *desk);

    // The desk lists its files under addresses to fetch them from, as the
    // real desk's listings do: here the stored objects, served back.
    const QJsonArray listed = m_api.control(QStringLiteral("GET"), QStringLiteral("/__control/desk"))
                                  .toObject().value(QStringLiteral("files")).toArray();
    ASSERT_EQ(listed.size(), 3);
    QJsonArray files;
    for (const QJsonValue& v : listed) {
        const QJsonObject f = v.toObject();
        const QByteArray bytes = storedContent(f.value(QStringLiteral("fileUrl")).toString());
        ASSERT_FALSE(bytes.isEmpty()) << f.value(QStringLiteral("fileUrl")).toString().toStdString();
        const QString path = QStringLiteral("/files/desk-%1").arg(f.value(QStringLiteral("id")).toInt());
        ASSERT_TRUE(m_api.serveFile(path, bytes));
        files.append(QJsonObject{{"cate", f.value(QStringLiteral("cate"))}, {"folder", -1},
                                 {"fileName", f.value(QStringLiteral("fileName"))}, {"fileSize", bytes.size()},
                                 {"fileUrl", m_api.url(path)}, {"coverUrl", ""}});
    }
    ASSERT_TRUE(m_api.control(QStringLiteral("POST"), QStringLiteral("/__control/desk"),
                              QJsonObject{{"folders", QJsonArray()}, {"files", files}}).isObject());

    // The bottom of the library's list before a package comes down.
    ASSERT_TRUE(clickUntilChanged(*desk, brushesTab, QRect(0, 30, 1040, 60), QStringLiteral("d09-brush-download")));
    ASSERT_TRUE(openChooser(QStringLiteral("d09-brush-download")));
    const auto listBottom = [&](const QString& step) {
        moveTo(*desk, chooserList.center());
        xdo(QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("60"),
                        QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("5")});
        waitStill(*desk, step);
        return grabIn(*desk, chooserList);
    };
    const QImage libraryBefore = listBottom(QStringLiteral("d09-brush-download"));
    keys(*desk, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("d09-brush-download"),
                        [&] { return differingPixels(grabIn(*desk, chooserList), libraryBefore, 16) > 2000; }));

    // A brush package comes down into the brush library.
    ASSERT_TRUE(clickUntilChanged(*desk, picturesTab, QRect(0, 30, 1040, 60), QStringLiteral("d09-brush-download")));
    ASSERT_TRUE(clickUntilChanged(*desk, brushesTab, QRect(0, 30, 1040, 60), QStringLiteral("d09-brush-download")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d09-brush-download")));
    ASSERT_TRUE(chooseFirstFile(QStringLiteral("d09-brush-download")));
    const qsizetype fetched = m_api.requests().size();
    click(*desk, downloadButton);
    ASSERT_TRUE(waitFor(QStringLiteral("d09-brush-download"), [&] {
        for (const orv::test::ApiRequest& r : m_api.requests().mid(fetched))
            if (r.path.startsWith(QLatin1String("/files/desk-")))
                return true;
        return false;
    }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d09-brush-download")));
    EXPECT_EQ(countIf(grabIn(*desk, messageLine), isDangerRed), 0);
    shot(QStringLiteral("d09-brush-download"), *desk);
    // The library's list ends with the package now.
    ASSERT_TRUE(openChooser(QStringLiteral("d10-library")));
    const QImage libraryAfter = listBottom(QStringLiteral("d10-library"));
    shot(QStringLiteral("d10-library"), *desk);
    EXPECT_GT(differingPixels(libraryAfter, libraryBefore, 16), 500);
    keys(*desk, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d10-library")));

    // The template comes down onto the home, beside the draft it was made of.
    ASSERT_TRUE(clickUntilChanged(*desk, templatesTab, QRect(0, 30, 1040, 60), QStringLiteral("d11-template-download")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d11-template-download")));
    ASSERT_TRUE(chooseFirstFile(QStringLiteral("d11-template-download")));
    const QImage message = grabIn(*desk, messageLine);
    click(*desk, downloadButton);
    // Downloading, then on the home.
    ASSERT_TRUE(waitFor(QStringLiteral("d11-template-download"),
                        [&] { return differingPixels(grabIn(*desk, messageLine), message, 16) > 50; }));
    const auto draftsOnDisk = [&] {
        int n = 0;
        QDirIterator it(m_home.path(), {QStringLiteral("info")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            n += QFileInfo(it.next()).absolutePath().contains(QStringLiteral("/drafts/")) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("d11-template-download"), [&] { return draftsOnDisk() >= 2; }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("d11-template-download")));
    EXPECT_EQ(countIf(grabIn(*desk, messageLine), isDangerRed), 0);
    shot(QStringLiteral("d11-template-download"), *desk);

    // Closing the desk shows the home with both drafts.
    click(*desk, QPoint(desk->rect.width() - 23, 16));
    ASSERT_TRUE(waitFor(QStringLiteral("d12-home"), [&] { return !namedWindow(QStringLiteral("Cloud desk")).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("d12-home"),
                        [&] { return countIf(grabIn(*homeWin, secondCover), isDark) > 20; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("d12-home")));
    shot(QStringLiteral("d12-home"), *homeWin);
    checkOutputs();
}

} // namespace desk_walk
} // namespace e2e
