// A course's video as a person watches it, against the loopback API
// server: the classroom opens a course, whose window shows the teacher's
// picture and the video's cover; Play plays the video.
#include "network_walk.h"

#include <QBuffer>
#include <QtEndian>

namespace e2e {
namespace course_video_walk {

inline QPoint classroomButton(const QRect& window) { return {window.width() - 408, 64}; }

// A Motion-JPEG AVI of frames of one colour: a video any player reads.
QByteArray mjpegAvi(int width, int height, int frames, int fps, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray frame;
    QBuffer buffer(&frame);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    const int frameBytes = int(frame.size());
    const auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto chunk = [&](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        u32(out, quint32(body.size()));
        out += body;
        if (body.size() % 2)
            out.append('\0');
        return out;
    };
    const auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); };

    QByteArray avih;
    for (quint32 v : {quint32(1000000 / fps), quint32(frameBytes * fps), 0u, 0x10u, quint32(frames), 0u, 1u,
                      quint32(frameBytes), quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vids");
    strh += QByteArray("MJPG", 4);
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    for (quint32 v : {0u, 1u, quint32(fps), 0u, quint32(frames), quint32(frameBytes), 0xFFFFFFFFu, 0u})
        u32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(width), quint16(height)})
        u16(strh, v);
    QByteArray strf;
    u32(strf, 40);
    u32(strf, quint32(width));
    u32(strf, quint32(height));
    u16(strf, 1);
    u16(strf, 24);
    strf += QByteArray("MJPG", 4);
    for (quint32 v : {quint32(width * height * 3), 0u, 0u, 0u, 0u})
        u32(strf, v);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx;
    for (int i = 0; i < frames; ++i) {
        idx += QByteArray("00dc", 4);
        u32(idx, 0x10);
        u32(idx, quint32(4 + movi.size()));
        u32(idx, quint32(frameBytes));
        movi += chunk("00dc", frame);
    }
    QByteArray riff("AVI ");
    riff += hdrl + list("movi", movi) + chunk("idx1", idx);
    return chunk("RIFF", riff);
}

QByteArray png(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QRgb kAvatar = qRgb(0xcc, 0x22, 0xcc);
inline bool isAvatar(QRgb c) { return near(c, kAvatar, 24); }

TEST_F(EndToEndNetwork, ACoursesVideoIsPlayedBesideItsTeachersPicture)
{
    pointAtServers(true);
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/lesson.avi"), mjpegAvi(160, 120, 100, 10, qRgb(0x22, 0xaa, 0x77))));
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/cover.png"), png({160, 120}, qRgb(0x22, 0x55, 0xcc))));
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/avatar.png"), png({64, 64}, kAvatar)));
    const QJsonObject course{
        {"id", 101}, {"name", QStringLiteral("光影课")}, {"type", 1}, {"praiseCount", 3}, {"collectCount", 1},
        {"learnedCount", 10}, {"isPraised", 0}, {"isCollect", 0}, {"richTextIntroduce", "<p>Light and shade</p>"},
        {"videoObj", QJsonObject{{"url", m_api.url(QStringLiteral("/files/lesson.avi"))},
                                 {"cover", m_api.url(QStringLiteral("/files/cover.png"))}}},
        {"user", QJsonObject{{"avatar", m_api.url(QStringLiteral("/files/avatar.png"))}, {"nick", QStringLiteral("老师")},
                             {"teacherDesc", "Painter"}}}};
    ASSERT_TRUE(m_api.script({{"path", "/api/course/detail"},
                              {"json", QJsonObject{{"status", 1}, {"data", course}, {"msg", ""}}}}));

    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("c01-classroom"));
    ASSERT_TRUE(homeWin.has_value());
    std::optional<ProgramWindow> classroom;
    ASSERT_TRUE(actUntil(QStringLiteral("c01-classroom"), [&] { click(*homeWin, classroomButton(homeWin->rect)); },
                         [&] { return (classroom = namedWindow(QStringLiteral("Classroom"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*classroom, QStringLiteral("c01-classroom")));
    ASSERT_TRUE(waitStill(*classroom, QStringLiteral("c01-classroom")));
    shot(QStringLiteral("c01-classroom"), *classroom);

    // The first course: the teacher's picture and the video's cover.
    std::optional<ProgramWindow> detail;
    ASSERT_TRUE(actUntil(QStringLiteral("c02-course"), [&] { click(*classroom, QPoint(146, 185)); },
                         [&] { return (detail = namedWindow(QStringLiteral("光影课"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("c02-course"), [&] {
        const QImage window = grab(detail->rect);
        return countIf(window, isAvatar) > 800 && countIf(window, isPageBlue) > 5000;
    }));
    ASSERT_TRUE(waitStill(*detail, QStringLiteral("c02-course")));
    const QImage before = grab(detail->rect);
    saveShot(QStringLiteral("c02-course"), before);
    EXPECT_EQ(countIf(before, isPageGreen), 0);
    EXPECT_FALSE(m_api.requests(QStringLiteral("/files/avatar.png")).isEmpty());

    // Play: the video's frames take the cover's place, from the server.
    ASSERT_TRUE(actUntil(QStringLiteral("c03-playing"), [&] { click(*detail, QPoint(58, 497)); },
                         [&] { return countIf(grab(detail->rect), isPageGreen) > 20000; }));
    const QImage playing = grab(detail->rect);
    saveShot(QStringLiteral("c03-playing"), playing);
    EXPECT_LT(countIf(playing, isPageBlue), 1000) << "the cover gives way to the video";
    EXPECT_FALSE(m_api.requests(QStringLiteral("/files/lesson.avi")).isEmpty());
    // The time shown goes on while it plays.
    const QRect time(840, 484, 100, 28);
    const QImage timeBefore = grabIn(*detail, time);
    ASSERT_TRUE(waitFor(QStringLiteral("c03-playing"),
                        [&] { return differingPixels(grabIn(*detail, time), timeBefore, 16) > 10; }));
    checkOutputs();
}

} // namespace course_video_walk
} // namespace e2e
