#include "PsdHelper.h"

#include "EnginePaths.h"

PsdHelper::PsdHelper(PaintContext* context, const QString& path)
    : m_context(context)
    , m_path(orv::paths::resolveReferPath(orv::paths::urlToLocalPath(path)))
{
}
