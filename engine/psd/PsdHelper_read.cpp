#include "PsdHelper.h"

bool PsdHelper::read()
{
    m_message = QStringLiteral("暂不支持打开PSD文件");
    return false;
}
