#include "PsdHelper.h"

bool PsdHelper::write(int, QImage&, OrvCanvas*)
{
    m_message = QStringLiteral("暂不支持导出PSD文件");
    return false;
}
