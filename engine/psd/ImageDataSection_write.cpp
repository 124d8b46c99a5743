// Writing side of the composite section; stands in until the PSD writer lands.
#include "ImageDataSection.h"

qint64 ImageDataSection::writeBytes(QFile&)
{
    m_message = QStringLiteral("暂不支持导出PSD文件");
    return -1;
}
