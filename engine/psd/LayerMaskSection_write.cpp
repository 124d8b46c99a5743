// Writing side of the layer section; stands in until the PSD writer lands.
#include "LayerMaskSection.h"

qint64 LayerMaskSection::writeBytes(QFile&)
{
    m_message = QStringLiteral("暂不支持导出PSD文件");
    return -1;
}
