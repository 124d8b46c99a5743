#include "OrvConstants.h"

#include <utility>

namespace OrvConst {

QString draftPartTempName(QStringView partName)
{
    static const std::pair<const QString*, const QString*> parts[] = {
        {&PaintFile, &PaintTmpFile},         {&PaintAsFile, &PaintAsTmpFile},
        {&BrushFile, &BrushTmpFile},         {&BrushAsFile, &BrushAsTmpFile},
        {&PdataFile, &PdataTmpFile},         {&PersonalFile, &PersonalTmpFile},
        {&AnimFile, &AnimTmpFile},           {&AudioFile, &AudioTmpFile},
        {&DraftLogFile, &DraftLogTmpFile},   {&InfoFile, &InfoTmpFile},
    };
    for (const auto& [part, tmp] : parts) {
        if (*part == partName)
            return *tmp;
    }
    return QString();
}

bool isSpecialLayerId(QStringView layerId)
{
    return layerId == LiquifyLayerId || layerId == SelectionLayerId || layerId == FilterLayerId;
}

bool isReferPath(QStringView path)
{
    return path.startsWith(ReferScheme);
}

bool isThumbnailFile(QStringView fileName)
{
    return fileName.compare(ThumbnailFile, Qt::CaseInsensitive) == 0;
}

bool isPixelPenBrushId(QStringView brushId)
{
    return brushId == PixelPenBrushIds[0] || brushId == PixelPenBrushIds[1];
}

} // namespace OrvConst
