#include "LayerIds.h"

#include "OrvConstants.h"

#include <QUuid>

namespace orv::layers {
namespace {
bool allOf(QStringView text, bool (*accept)(QChar))
{
    for (QChar c : text) {
        if (!accept(c))
            return false;
    }
    return true;
}
bool isLowerHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'-' || c == u'_';
}
constexpr int kMaxDigitIdLength = 20;
constexpr int kMaxFrameRootTail = 64;
} // namespace

QString newLayerId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool isFrameRootId(QStringView id)
{
    return id.startsWith(FrameRootPrefix);
}

bool isKnownLayerId(QStringView id)
{
    if (id.size() == 32 && allOf(id, isLowerHex))
        return true;
    if (isFrameRootId(id)) {
        const QStringView tail = id.mid(FrameRootPrefix.size());
        return tail.size() <= kMaxFrameRootTail && allOf(tail, isNameChar);
    }
    if (!id.isEmpty() && id.size() <= kMaxDigitIdLength && allOf(id, isDigit))
        return true;
    return OrvConst::isSpecialLayerId(id);
}

} // namespace orv::layers
