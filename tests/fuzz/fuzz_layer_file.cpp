// Layer pixel files through the reader that opens a draft's layers.
#include "DraftIOHelpder.h"
#include "LayerFilePrefetch.h"
#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QTemporaryDir dir;
    std::vector<QByteArray> seeds;
    for (int version : {1, 2}) {
        const QString path = dir.filePath(QStringLiteral("seed%1").arg(version));
        DraftIOHelpder out;
        out.openForWrite(path, version, 32, 16, true, false, true);
        const QByteArray even(32 * 8 * 4, '\x40');
        QByteArray varied(16 * 8 * 4, '\0');
        for (int i = 0; i < varied.size(); ++i)
            varied[i] = char(i * 37);
        out.writeNextSection(even.constData(), even.size(), 0, 0, 32, 8);
        out.writeNextSection(varied.constData(), varied.size(), 16, 8, 16, 8);
        out.setContentRect(std::nullopt);
        out.finishWrite();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    orv::fuzz::writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedLayerFile::read(orv::fuzz::inputFile(data, size), nullptr);
    return 0;
}
