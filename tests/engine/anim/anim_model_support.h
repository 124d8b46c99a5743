#pragma once

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"
#include "Track.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

#include <string>
#include <vector>

namespace orv::test {

// A paint context without a view or a layer tree: lists and tracks live in
// its live sets. The context itself wants a current GL context.
class AnimModelTest : public orv::test::GLTest {
public:
    // A sound list without a slice: the plainest list a track accepts.
    SoundFrameContentList* sound(const QString& id, int size)
    {
        auto* list = new SoundFrameContentList(&context, nullptr);
        list->id = id;
        list->size = size;
        return list;
    }
    // A layers list that never built its group: enough for the onion walk,
    // which only tells layers lists from the others.
    LayersFrameContentList* layers(const QString& id, int size)
    {
        auto* list = new LayersFrameContentList(&context, nullptr, QString(), QString(), true, false, nullptr);
        list->id = id;
        list->size = size;
        return list;
    }

    PaintContext context;
};

// Where each list of a track lies, as "id@start+size" with its gap.
struct Span {
    std::string id;
    int start;
    int size;
    int gap;
    bool operator==(const Span& o) const { return id == o.id && start == o.start && size == o.size && gap == o.gap; }
};

inline std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << s.id << "@" << s.start << "+" << s.size << " gap " << s.gap;
}

inline std::vector<Span> layoutOf(const Track& track)
{
    std::vector<Span> spans;
    int end = 0;
    const FrameContentListNode* previous = nullptr;
    for (const FrameContentListNode* node = track.head; node; node = node->next) {
        // The chain's back links must agree with its forward links.
        EXPECT_EQ(node->prev, previous) << node->list->id.toStdString();
        const int start = end + node->distanceBefore;
        spans.push_back({node->list->id.toStdString(), start, node->list->size, node->distanceBefore});
        end = start + node->list->size;
        previous = node;
    }
    return spans;
}

// Every message logged while it lives.
class LogLines {
public:
    LogLines()
    {
        {
            QMutexLocker lock(&mutex());
            instance() = this;
        }
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        instance() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return m_lines;
    }

private:
    // Static, so a thread still in the handler never locks a mutex that died with its log.
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static LogLines*& instance()
    {
        static LogLines* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        if (LogLines* self = instance())
            self->m_lines << text;
    }
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines; // under mutex()
};

} // namespace orv::test
