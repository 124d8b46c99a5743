// pdata.dat files through the reader of the recorded edits.
#include "PdataFile.h"
#include "PdataHistory.h"
#include "fuzz_support.h"

#include "LayerAction.pb.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::fuzz::quietProtobufUtf8Lines();
    QTemporaryDir dir;
    BrushData brushes;
    (*brushes.mutable_brushinfos())["pen"].set_brushcount(1);
    for (int flush = 0; flush < 2; ++flush) {
        DrawData record;
        for (int i = 0; i < 20; ++i) {
            AddLayerAction edit;
            edit.set_layerid("L" + std::to_string(i));
            record.add_allactions()->PackFrom(edit);
        }
        addPaintDataToPDATA(dir.path(), record, brushes, false);
    }
    QFile file(dir.filePath(QStringLiteral("pdata.dat")));
    if (file.open(QIODevice::ReadOnly))
        orv::fuzz::writeSeeds({file.readAll()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PdataFile file(orv::fuzz::inputFile(data, size));
    file.openForRead();
    PdataRecord record;
    while (file.readNext(record)) {
    }
    return 0;
}
