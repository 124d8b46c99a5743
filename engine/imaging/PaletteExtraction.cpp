#include "PaletteExtraction.h"

#include "ImageHelpers.h"

#include <QImage>
#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcOrvPalette, "orv.imaging.palette")

namespace {

constexpr int kMaxImageSide = 1000;
constexpr int kLevels = 8;

// The tree with the per-level lists (newest first) and node counts.
class ColorOctree {
public:
    explicit ColorOctree(int wanted) : m_wanted(wanted) {}
    ~ColorOctree() { release(&m_root); }
    ColorOctree(const ColorOctree&) = delete;
    ColorOctree& operator=(const ColorOctree&) = delete;

    void add(int r, int g, int b);
    QList<uint32_t> palette();

private:
    static int octant(int r, int g, int b, int level);
    ColorOctreeNode* childOf(ColorOctreeNode* node, int index, bool& created);
    int cutLevel() const;
    void cut(int level);
    void prune(int& level, int& leaves);
    static bool isLeaf(const ColorOctreeNode* node);
    static int leafCount(const ColorOctreeNode* node);
    static void release(ColorOctreeNode* node);

    const int m_wanted;
    int m_depth = kLevels - 1; // deepest level pixels still descend to
    ColorOctreeNode m_root;
    ColorOctreeNode* m_lists[kLevels] = {};
    int m_counts[kLevels] = {};
};

int ColorOctree::octant(int r, int g, int b, int level)
{
    const int mask = 0x80 >> level;
    return ((r & mask) ? 4 : 0) | ((g & mask) ? 2 : 0) | ((b & mask) ? 1 : 0);
}

ColorOctreeNode* ColorOctree::childOf(ColorOctreeNode* node, int index, bool& created)
{
    created = false;
    if (!node->children[index]) {
        auto* child = new ColorOctreeNode;
        child->level = node->level + 1;
        child->parent = node;
        node->children[index] = child;
        node->allChildren[index] = child;
        created = true;
    }
    return node->children[index];
}

void ColorOctree::add(int r, int g, int b)
{
    ColorOctreeNode* node = &m_root;
    for (int level = 0; level <= m_depth; ++level) {
        bool created = false;
        ColorOctreeNode* child = childOf(node, octant(r, g, b, level), created);
        child->count += 1;
        child->sumRed += r;
        child->sumGreen += g;
        child->sumBlue += b;
        if (created) {
            child->next = m_lists[level];
            m_lists[level] = child;
            // Once a level holds more nodes than colours were asked for,
            // deeper levels can add nothing that survives.
            if (++m_counts[level] > m_wanted)
                m_depth = level;
        }
        node = child;
    }
}

int ColorOctree::cutLevel() const
{
    for (int level = 0; level < kLevels; ++level) {
        if (m_counts[level] >= m_wanted)
            return level;
    }
    for (int level = kLevels - 1; level >= 0; --level) {
        if (m_counts[level] > 0)
            return level;
    }
    return -1;
}

void ColorOctree::cut(int level)
{
    for (int l = level; l < kLevels; ++l) {
        for (ColorOctreeNode* node = m_lists[l]; node; node = node->next)
            std::fill(std::begin(node->children), std::end(node->children), nullptr);
    }
    for (int l = level + 1; l < kLevels; ++l) {
        m_lists[l] = nullptr;
        m_counts[l] = 0;
    }
}

bool ColorOctree::isLeaf(const ColorOctreeNode* node)
{
    if (node->level == kLevels - 1)
        return true;
    for (const ColorOctreeNode* child : node->children) {
        if (child)
            return false;
    }
    return true;
}

int ColorOctree::leafCount(const ColorOctreeNode* node)
{
    int leaves = 0;
    for (const ColorOctreeNode* child : node->children) {
        if (child)
            leaves += isLeaf(child) ? 1 : leafCount(child);
    }
    return leaves;
}

void ColorOctree::prune(int& level, int& leaves)
{
    while (leaves > m_wanted && level >= 0 && m_lists[level]) {
        // The least-populated node; on a tie the one nearer the head, which
        // is the newer one.
        ColorOctreeNode* smallest = nullptr;
        ColorOctreeNode* beforeSmallest = nullptr;
        ColorOctreeNode* before = nullptr;
        for (ColorOctreeNode* node = m_lists[level]; node; before = node, node = node->next) {
            if (!smallest || node->count < smallest->count) {
                smallest = node;
                beforeSmallest = before;
            }
        }
        ColorOctreeNode* parent = smallest->parent;
        for (ColorOctreeNode*& child : parent->children) {
            if (child == smallest)
                child = nullptr;
        }
        (beforeSmallest ? beforeSmallest->next : m_lists[level]) = smallest->next;
        smallest->next = nullptr;
        // Its pixels are dropped; a parent left without children becomes a
        // leaf in its place.
        leaves -= 1;
        if (parent != &m_root && isLeaf(parent))
            leaves += 1;
        if (--m_counts[level] == 0)
            --level;
    }
}

QList<uint32_t> ColorOctree::palette()
{
    int level = cutLevel();
    if (level < 0)
        return {};
    cut(level);
    int leaves = leafCount(&m_root);
    prune(level, leaves);

    QList<uint32_t> colors;
    for (int l = 0; l <= level; ++l) {
        for (ColorOctreeNode* node = m_lists[l]; node; node = node->next) {
            if (!isLeaf(node))
                continue;
            const float n = float(node->count);
            const uint32_t r = uint32_t(float(node->sumRed) / n);
            const uint32_t g = uint32_t(float(node->sumGreen) / n);
            const uint32_t b = uint32_t(float(node->sumBlue) / n);
            node->color = 0xFF000000u | r << 16 | g << 8 | b;
            colors.append(node->color);
        }
    }
    return colors;
}

void ColorOctree::release(ColorOctreeNode* node)
{
    for (ColorOctreeNode* child : node->allChildren) {
        if (child) {
            release(child);
            delete child;
        }
    }
}

} // namespace

QList<uint32_t> extractPalette(const QImage& source, int count)
{
    if (count <= 0 || source.isNull())
        return {};
    // Straight (not premultiplied) channels: transparent pixels keep their
    // colour and count like any other.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    ColorOctree tree(count);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            tree.add(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
    }
    return tree.palette();
}

QList<uint32_t> extractPalette(const QString& path, int count)
{
    if (count <= 0)
        return {};
    const QImage image = loadScaledImage(path, kMaxImageSide, kMaxImageSide, nullptr);
    if (image.isNull()) {
        qCWarning(lcOrvPalette) << "cannot read image" << path;
        return {};
    }
    return extractPalette(image, count);
}
