#pragma once

#include "DrawModel.pb.h"
#include "GifMakeData.h"
#include "OrvGifFrame.h"
#include "OrvRender.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <memory>

namespace orv::test {

// The model's lines while it lives, with the category's debug output on.
class GifModelLog {
public:
    GifModelLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orv.legacyAnimation.engine.debug=true"));
        {
            QMutexLocker lock(&mutex());
            current() = this;
        }
        m_previous = qInstallMessageHandler(&GifModelLog::handle);
    }
    ~GifModelLog()
    {
        qInstallMessageHandler(m_previous);
        {
            QMutexLocker lock(&mutex());
            current() = nullptr;
        }
        QLoggingCategory::setFilterRules(QStringLiteral("orv.legacyAnimation.engine.debug=false"));
    }
    QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return m_lines;
    }
    QStringList linesStartingWith(const QString& word)
    {
        QStringList out;
        for (const QString& line : lines()) {
            if (line.startsWith(word + QLatin1Char(' ')))
                out << line;
        }
        return out;
    }
    QString lastFile()
    {
        QMutexLocker lock(&mutex());
        return m_lastFile;
    }

private:
    // Static, so a thread already in the handler never locks a mutex that died with its log.
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static GifModelLog*& current()
    {
        static GifModelLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category) != QLatin1String("orv.legacyAnimation.engine"))
            return;
        QMutexLocker lock(&mutex());
        GifModelLog* log = current();
        if (!log)
            return;
        log->m_lines << message;
        log->m_lastFile = QString::fromLatin1(context.file);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines; // under mutex()
    QString m_lastFile; // under mutex()
};

// A model over a paint context with a layer tree but no canvas view; the
// test thread is the render thread, whose GL context the frame canvases use.
class GifModelTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        tree = std::make_unique<LayerTreeHarness>();
        tree->context->params = new PaintParams(tree->context.get());
        model = std::make_unique<GifMakeData>(&context());
    }
    void TearDown() override
    {
        model.reset();
        delete tree->context->params;
        tree->context->params = nullptr;
        tree.reset();
    }
    PaintContext& context() { return *tree->context; }

    // Frames with the given ids in order, each after the one before.
    void addFrames(std::initializer_list<int> ids)
    {
        for (int id : ids) {
            QMap<QString, VisLayerInfo> none;
            const int last = model->frameCount() ? model->getFrameDataAt(model->frameCount() - 1)->id() : 0;
            ASSERT_GE(model->addNewFrame(last, id, none, true).position, 0) << id;
        }
    }
    QList<int> ids()
    {
        QList<int> out;
        for (GifFrameData* f : model->getAllFrameData())
            out << f->id();
        return out;
    }
    static QMap<QString, VisLayerInfo> map(std::initializer_list<std::pair<const char*, bool>> entries)
    {
        QMap<QString, VisLayerInfo> out;
        for (const auto& [id, visible] : entries) {
            VisLayerInfo info;
            info.set_visible(visible);
            info.set_opacity(visible ? 1.0f : 0.5f);
            out.insert(QString::fromLatin1(id), info);
        }
        return out;
    }
    static QStringList keysOf(const GifFrameData* f)
    {
        QStringList out;
        if (!f)
            return out;
        for (const auto& [id, info] : f->allvislayersinfo())
            out << QString::fromStdString(id);
        out.sort();
        return out;
    }

    // What must hold whenever the mutex is free.
    void expectConsistent()
    {
        QMutexLocker lock(&model->mutex);
        ASSERT_EQ(model->frames.size(), model->allFrameData.datas_size());
        QSet<int> seen;
        for (int i = 0; i < model->frames.size(); ++i) {
            const int id = model->allFrameData.datas(i).id();
            EXPECT_EQ(model->frames[i]->frameId, id) << i;
            EXPECT_FALSE(model->frames[i]->retired) << id;
            EXPECT_EQ(model->indexById.value(id, -1), i) << id;
            EXPECT_EQ(model->framesById.value(id, nullptr), model->frames[i]) << id;
            EXPECT_FALSE(seen.contains(id)) << id;
            seen.insert(id);
            EXPECT_GT(model->nextFrameId, id);
            EXPECT_GE(model->thumbRevisions.value(id, 0), 1) << id;
            EXPECT_TRUE(model->contentGenerations.contains(id)) << id;
        }
        EXPECT_EQ(model->indexById.size(), seen.size());
        EXPECT_EQ(model->framesById.size(), seen.size());
        EXPECT_EQ(size_t(model->lruNodes.size()), model->canvasLru.size());
        for (int id : model->canvasLru)
            EXPECT_TRUE(model->lruNodes.contains(id)) << id;
        for (OrvGifFrame* f : model->retiredFrames)
            EXPECT_TRUE(f->retired);
    }

    std::unique_ptr<LayerTreeHarness> tree;
    std::unique_ptr<GifMakeData> model;
};

} // namespace orv::test
