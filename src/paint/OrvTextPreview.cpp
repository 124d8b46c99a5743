#include "paint/OrvTextPreview.h"

#include "helper/SettingsHelper.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace orv::app {
namespace {

const QString kDefaultFamily = QStringLiteral("宋体");

QFont textFont(const QString& family, int pixelSize, float spacing, bool bold, bool italic)
{
    QFont font(family.isNull() ? kDefaultFamily : family);
    font.setPixelSize(std::max(1, pixelSize));
    font.setLetterSpacing(QFont::AbsoluteSpacing, double(pixelSize) * double(spacing));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}

// One user-perceived character per line; splitting inside a surrogate pair
// or a combining sequence would draw broken glyphs.
QString oneCharPerLine(const QString& line)
{
    QStringList chars;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        chars.append(line.mid(start, end - start));
        start = end;
    }
    return chars.join(QLatin1Char('\n'));
}

struct Column {
    QString text;
    QRectF rect;
};

QRect opaqueBounds(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

OrvTextPreview::OrvTextPreview(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::visibleChanged, this, &OrvTextPreview::scheduleRender);
    connect(this, &QQuickItem::widthChanged, this, &OrvTextPreview::scheduleRender);
    connect(this, &QQuickItem::heightChanged, this, &OrvTextPreview::scheduleRender);
}

// A keystroke sets the text, the colour and the settings one after another:
// they are rendered together, once, when control is back in the event loop.
void OrvTextPreview::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    QMetaObject::invokeMethod(this, &OrvTextPreview::renderPending, Qt::QueuedConnection);
}

void OrvTextPreview::renderPending()
{
    if (!m_renderPending)
        return;
    m_renderPending = false;
    render();
}

const QImage& OrvTextPreview::image()
{
    renderPending();
    return m_image;
}

void OrvTextPreview::setCanvasScale(double scale)
{
    if (scale == m_canvasScale)
        return;
    m_canvasScale = scale;
    emit canvasScaleChanged();
    scheduleRender();
}

void OrvTextPreview::setCanvasWidth(int width)
{
    if (width == m_canvasWidth)
        return;
    m_canvasWidth = width;
    emit canvasWidthChanged();
    scheduleRender();
}

void OrvTextPreview::setCanvasHeight(int height)
{
    if (height == m_canvasHeight)
        return;
    m_canvasHeight = height;
    emit canvasHeightChanged();
    scheduleRender();
}

void OrvTextPreview::setText(QString str)
{
    m_text = std::move(str);
    scheduleRender();
}

void OrvTextPreview::setTextColor(uint color, float alpha)
{
    m_color = color;
    m_alpha = alpha;
    scheduleRender();
}

void OrvTextPreview::setTextParams(int fontSize, float spacing, bool hori, int align, bool bold, bool italic,
                                   QString fontFamily)
{
    m_fontSize = fontSize;
    m_spacing = spacing;
    m_horizontal = hori;
    m_align = align;
    m_bold = bold;
    m_italic = italic;
    m_fontFamily = std::move(fontFamily);
    scheduleRender();
}

void OrvTextPreview::setImage(const QImage& image)
{
    m_image = image;
    update();
    emit imageChanged();
}

void OrvTextPreview::render()
{
    if (!isVisible())
        return;
    const QFont font = textFont(m_fontFamily, m_fontSize, m_spacing, m_bold, m_italic);
    const double s = m_canvasScale > 0 ? m_canvasScale : 1.0;
    const int w = m_canvasWidth >= 1 ? m_canvasWidth : int(std::ceil(width() / s));
    const int h = m_canvasHeight >= 1 ? m_canvasHeight : int(std::ceil(height() / s));
    if (w <= 0 || h <= 0 || m_text.isEmpty()) {
        setImage(QImage());
        return;
    }

    const QRectF canvasRect(0, 0, w, h);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    QList<Column> columns;
    QRectF content;
    {
        QImage probe(1, 1, QImage::Format_RGBA8888);
        QPainter measure(&probe);
        measure.setFont(font);
        measure.setLayoutDirection(Qt::LeftToRight);
        if (m_horizontal) {
            const Qt::Alignment h = m_align == 0 ? Qt::AlignLeft : m_align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
            option.setAlignment(Qt::AlignTop | h);
            content = measure.boundingRect(canvasRect, m_text, option) & canvasRect;
        } else {
            option.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
            QString text = m_text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const int n = int(lines.size());
            const int columnWidth = std::max(1, int(std::ceil((double(m_spacing) + 1.0) * m_fontSize)));
            for (int i = 0; i < n; ++i) {
                // The first line is the rightmost column.
                Column column{oneCharPerLine(lines[i]), QRectF((n - 1 - i) * columnWidth, 0, columnWidth, h)};
                content |= measure.boundingRect(column.rect, column.text, option);
                columns.append(column);
            }
            content &= canvasRect;
        }
    }
    const QRect pixels = content.toAlignedRect();
    if (pixels.isEmpty()) {
        setImage(QImage());
        return;
    }

    QImage image(pixels.size(), QImage::Format_RGBA8888);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.translate(-pixels.topLeft());
        painter.setPen(QColor(int((m_color >> 16) & 0xff), int((m_color >> 8) & 0xff), int(m_color & 0xff),
                              std::clamp(int(m_alpha * 255.0f), 0, 255)));
        if (m_horizontal) {
            painter.drawText(canvasRect, m_text, option);
        } else {
            for (const Column& column : columns)
                painter.drawText(column.rect, column.text, option);
        }
    }
    const QRect used = opaqueBounds(image);
    if (!used.isEmpty())
        image = image.copy(used);
    image.setDevicePixelRatio(1.0 / s);
    setImage(image);
}

void OrvTextPreview::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The scale the image was rendered for, so the frame fits the image.
    const double s = m_canvasScale > 0 ? m_canvasScale : 1.0;
    const int dw = int(std::lround(m_image.width() * s));
    const int dh = int(std::lround(m_image.height() * s));
    const int x = std::max(0, int(width()) - dw) / 2;
    const int y = std::max(0, int(height()) - dh) / 2;
    if (!m_text.trimmed().isEmpty()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor(0, 120, 255, 255), 2));
        painter->drawRect(QRect(x - 8, y - 8, dw + 16, dh + 16));
    }
    // Drawn into its displayed size: a painter honours an image's device
    // pixel ratio only above 1, so a canvas shown enlarged would get its
    // text at canvas size.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRect(x, y, dw, dh), m_image);
}

QString OrvTextPreview::getImagePath()
{
    renderPending();
    if (m_image.isNull())
        return QString();
    const QString root = SettingsHelper::instance()->rootDir();
    // Without a data root the file would land in the system's /tmp.
    if (root.isEmpty()) {
        qWarning() << "OrvTextPreview::getImagePath: no data root";
        return QString();
    }
    const QString folder = root + QStringLiteral("/tmp");
    if (!QDir().mkpath(folder)) {
        qWarning() << "OrvTextPreview::getImagePath: cannot create" << folder;
        return QString();
    }
    const QString path = folder + QStringLiteral("/temp_text_image.png");
    if (!m_image.save(path, "PNG")) {
        qWarning() << "OrvTextPreview::getImagePath: cannot write" << path;
        return QString();
    }
    return path;
}

} // namespace orv::app
