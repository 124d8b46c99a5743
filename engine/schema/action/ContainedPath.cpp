#include "ContainedPath.h"

#include <QRegularExpression>

namespace orv::action {

bool isContainedRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\'))
        return false;
    if (path.size() >= 2 && path.at(1) == u':')
        return false;
    if (path.contains(QChar(0)))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList segments = path.split(separators);
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

} // namespace orv::action
