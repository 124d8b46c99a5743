#pragma once

// A fresh work root for brush-object tests, and small helpers around brush
// objects.

#include "BrushWraper.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace orv::test {

// Time zero of the usage tests' clock, in milliseconds since the epoch.
inline constexpr int64_t kUsageT0 = 1700000000000;

class BrushObjectTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString root() const { return m_root->path(); }
    QString texturesDir() const { return root() + QStringLiteral("/textures"); }
    QString iconsDir() const { return root() + QStringLiteral("/brushIcons"); }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

// Brush objects the test owns.
struct WraperDeleter {
    void operator()(BrushWraper* w) const { delete w; }
};
using WraperPtr = std::unique_ptr<BrushWraper, WraperDeleter>;

// An owned record with an id and the size fields a drawable brush has:
// spacing 1.0 (largest width 500 at scale 1), bruWMaxScale 1, bruWScale 0.1,
// width 50.
WraperPtr makeBrush(const char* id);

} // namespace orv::test
