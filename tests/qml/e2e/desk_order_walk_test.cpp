// The cloud desk's own order and places as a person sets them, against the
// loopback API server: a picture dragged onto another's place is put
// between its new neighbours, a search is ordered as chosen, and pictures
// come down into the folder the person chose.
#include "network_walk.h"

#include <QBuffer>

namespace e2e {
namespace desk_order_walk {

inline QPoint deskButton(const QRect& window) { return {window.width() - 452, 64}; }
// The desk's grid: the middle of the n-th cover of the first row.
inline QPoint file(int n) { return {344 + 160 * n, 200}; }
inline QRect coverOf(int n) { return {314 + 160 * n, 170, 60, 60}; }
const QPoint searchField(585, 59);
// Shown while searching: the order of the results, at the left above them.
const QPoint sortBox(336, 103);
// The download folder's button, left of the download button.
const QPoint downloadFolderButton(752, 103), downloadButton(835, 103);
const QRect messageLine(12, 646, 700, 28);
const QRect gridArea(230, 120, 800, 400);

struct Picture {
    const char* name;
    QRgb colour;
};
const Picture kPictures[] = {{"c-sky", qRgb(0x22, 0x55, 0xcc)}, {"a-leaf", qRgb(0x22, 0xaa, 0x77)},
                             {"b-rock", qRgb(0xcc, 0x22, 0x22)}};

QByteArray png(QRgb colour)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DeskOrder : public EndToEndNetwork {
protected:
    // The colour of the picture whose cover the n-th cell shows; 0 if none.
    QRgb coverColour(const ProgramWindow& desk, int n)
    {
        const QImage cover = grabIn(desk, coverOf(n));
        for (const Picture& p : kPictures)
            if (shareOf(cover, [&](QRgb c) { return near(c, p.colour, 24); }) > 0.9)
                return p.colour;
        return 0;
    }
    bool showsInOrder(const ProgramWindow& desk, std::initializer_list<int> order)
    {
        int n = 0;
        for (int i : order)
            if (coverColour(desk, n++) != kPictures[i].colour)
                return false;
        return true;
    }
};

TEST_F(DeskOrder, PicturesAreDraggedIntoPlaceSearchesSortedAndDownloadedWhereChosen)
{
    pointAtServers(true);
    QJsonArray files;
    for (const Picture& p : kPictures) {
        const QString path = QStringLiteral("/files/%1.png").arg(QLatin1String(p.name));
        ASSERT_TRUE(m_api.serveFile(path, png(p.colour)));
        files.append(QJsonObject{{"cate", 2}, {"folder", -1}, {"fileName", p.name}, {"fileSize", 1000},
                                 {"fileUrl", m_api.url(path)}, {"coverUrl", m_api.url(path)}});
    }
    ASSERT_TRUE(m_api.control(QStringLiteral("POST"), QStringLiteral("/__control/desk"),
                              QJsonObject{{"folders", QJsonArray()}, {"files", files}}).isObject());
    const QJsonArray listed = m_api.control(QStringLiteral("GET"), QStringLiteral("/__control/desk"))
                                  .toObject().value(QStringLiteral("files")).toArray();
    ASSERT_EQ(listed.size(), 3);
    const auto idOf = [&](int i) { return QString::number(listed.at(i).toObject().value(QStringLiteral("id")).toInt()); };

    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("o01-desk"));
    ASSERT_TRUE(homeWin.has_value());
    std::optional<ProgramWindow> desk;
    ASSERT_TRUE(actUntil(QStringLiteral("o01-desk"), [&] { click(*homeWin, deskButton(homeWin->rect)); },
                         [&] { return (desk = namedWindow(QStringLiteral("Cloud desk"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("o01-desk"), [&] { return showsInOrder(*desk, {0, 1, 2}); }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o01-desk")));
    shot(QStringLiteral("o01-desk"), *desk);

    // The third picture dragged onto the first one's place.
    drag(*desk, file(2), file(0));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/move"), 1, kStepMs));
    const orv::test::ApiRequest move = lastRequest(QStringLiteral("/api/cloud/move"));
    EXPECT_EQ(move.queryValue(QStringLiteral("id")), idOf(2));
    EXPECT_EQ(move.queryValue(QStringLiteral("prevId")), QStringLiteral("0"));
    EXPECT_EQ(move.queryValue(QStringLiteral("nextId")), idOf(0));
    ASSERT_TRUE(waitFor(QStringLiteral("o02-dragged"), [&] { return showsInOrder(*desk, {2, 0, 1}); }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o02-dragged")));
    shot(QStringLiteral("o02-dragged"), *desk);

    // A search: newest first, then by name as chosen.
    click(*desk, searchField);
    type(QStringLiteral("-"));
    keys(*desk, {QStringLiteral("Return")});
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/search"), 1, kStepMs));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/cloud/search")).queryValue(QStringLiteral("source")), QStringLiteral("0"));
    ASSERT_TRUE(waitFor(QStringLiteral("o03-search"), [&] { return showsInOrder(*desk, {2, 1, 0}); }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o03-search")));
    shot(QStringLiteral("o03-search"), *desk);
    ASSERT_TRUE(clickUntilChanged(*desk, sortBox, QRect(260, 120, 200, 140), QStringLiteral("o04-sort")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o04-sort")));
    shot(QStringLiteral("o04-sort-choices"), *desk);
    keys(*desk, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/cloud/search"), 2, kStepMs));
    EXPECT_EQ(lastRequest(QStringLiteral("/api/cloud/search")).queryValue(QStringLiteral("source")), QStringLiteral("2"));
    ASSERT_TRUE(waitFor(QStringLiteral("o04-sort"), [&] { return showsInOrder(*desk, {1, 2, 0}); }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o04-sort")));
    shot(QStringLiteral("o04-sort"), *desk);

    // Another download folder, chosen beside the one in use.
    const QString chosen = m_home.filePath(QStringLiteral("Pictures/Desk downloads"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(clickUntilChanged(*desk, downloadFolderButton, QRect(220, 100, 600, 480), QStringLiteral("o05-folder")));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o05-folder")));
    shot(QStringLiteral("o05-folder"), *desk);
    click(*desk, QPoint(318, 196));
    ASSERT_TRUE(clickUntilChanged(*desk, QPoint(777, 563), QRect(220, 100, 600, 480), QStringLiteral("o06-chosen")));
    const auto setting = [&] {
        QSettings settings(dataRoot() + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
        return settings.value(QStringLiteral("cloudImageDownloadPath")).toString();
    };
    ASSERT_TRUE(waitFor(QStringLiteral("o06-chosen"), [&] { return setting() == chosen; })) << setting().toStdString();
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o06-chosen")));
    shot(QStringLiteral("o06-chosen"), *desk);

    // The first result comes down into it.
    ASSERT_TRUE(actUntil(QStringLiteral("o07-downloaded"), [&] { click(*desk, file(0)); },
                         [&] { return countIf(grabIn(*desk, QRect(782, 92, 110, 24)),
                                              [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }) > 60; }));
    click(*desk, downloadButton);
    ASSERT_TRUE(waitFor(QStringLiteral("o07-downloaded"), [&] {
        return QDir(chosen).entryList({QStringLiteral("a-leaf*")}, QDir::Files).size() == 1;
    }));
    ASSERT_TRUE(waitStill(*desk, QStringLiteral("o07-downloaded")));
    shot(QStringLiteral("o07-downloaded"), *desk);
    const QImage got(QDir(chosen).filePath(QDir(chosen).entryList({QStringLiteral("a-leaf*")}, QDir::Files).value(0)));
    EXPECT_EQ(got.pixel(10, 10), kPictures[1].colour);
    checkOutputs();
}

} // namespace desk_order_walk
} // namespace e2e
