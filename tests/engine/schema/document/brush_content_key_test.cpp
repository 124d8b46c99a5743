#include "BrushContentKey.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using namespace orv::schema;

Brush sampleBrush()
{
    Brush b;
    b.set_width(40.0f);
    b.set_spacing(0.1f);
    b.set_color(int32_t(0xFF112233u));
    b.set_name("铅笔");
    b.set_creator("匿名画师");
    b.set_iconpath("icons/p.png");
    b.set_pkgid("pkg");
    b.set_sortindex(20);
    b.mutable_dualbrush()->set_width(5.0f);
    b.mutable_dualbrush()->set_name("dual");
    return b;
}

TEST(BrushContentKey, LibraryFieldsDoNotChangeTheKey)
{
    const Brush a = sampleBrush();
    Brush b = a;
    b.set_name("other");
    b.set_creator("someone");
    b.set_iconpath("x");
    b.set_pkgid("other pkg");
    b.set_sortindex(3);
    b.mutable_dualbrush()->set_name("other dual");
    b.mutable_dualbrush()->set_sortindex(9);
    EXPECT_EQ(brushContentKey(a), brushContentKey(b));

    b.set_width(41.0f);
    EXPECT_NE(brushContentKey(a), brushContentKey(b));
    Brush c = a;
    c.mutable_dualbrush()->set_width(6.0f);
    EXPECT_NE(brushContentKey(a), brushContentKey(c));
}

TEST(BrushContentKey, IsTheMd5OfTheCleanedRecord)
{
    EXPECT_EQ(brushContentKey(Brush()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    Brush bare;
    bare.set_width(40.0f);
    const std::string bytes = bare.SerializeAsString();
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(bytes.data(), qsizetype(bytes.size())),
                                 QCryptographicHash::Md5)
            .toHex());
    bare.set_name("named");
    EXPECT_EQ(brushContentKey(bare), md5);
    EXPECT_EQ(brushContentKey(bare).size(), 32);
}

TEST(BrushContentKey, AStrokeBrushIsAddedOnce)
{
    BrushData data;
    const Brush brush = sampleBrush();
    const QString key = addStrokeBrush(data, brush);
    Brush renamed = brush;
    renamed.set_name("renamed");
    EXPECT_EQ(addStrokeBrush(data, renamed), key);
    ASSERT_EQ(data.brushinfos_size(), 1);
    const BrushInfo& entry = data.brushinfos().at(key.toStdString());
    EXPECT_EQ(entry.brushcount(), 1);
    EXPECT_EQ(entry.brush().name(), "铅笔"); // the first entry is not changed
}

TEST(BrushContentKey, UnusedImagePathsAreClearedAllTheWayDown)
{
    Brush b;
    b.set_texpath("tex");
    b.set_masktexpath("shape");
    b.set_useshape(true);
    b.mutable_dualbrush()->set_texpath("dual tex");
    b.mutable_dualbrush()->set_usetex(true);
    b.mutable_dualbrush()->set_masktexpath("dual shape");
    b.mutable_strokebrush()->set_texpath("outline tex");
    clearUnusedImagePaths(b);
    EXPECT_EQ(b.texpath(), "");
    EXPECT_EQ(b.masktexpath(), "shape");
    EXPECT_EQ(b.dualbrush().texpath(), "dual tex");
    EXPECT_EQ(b.dualbrush().masktexpath(), "");
    EXPECT_EQ(b.strokebrush().texpath(), "");
}

} // namespace
