// Brush files (".bru", ".lbru") through the reader that imports them: the
// records, their lengths and the image files each one carries.
#include "BrushModel.pb.h"
#include "BrushShareHelper.h"
#include "BrushWraper.h"
#include "EnginePaths.h"
#include "fuzz_support.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

QTemporaryDir& workRoot()
{
    static QTemporaryDir root;
    return root;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The image folders as the reader found them: it writes a file per image
// a record carries.
void emptyImageFolders()
{
    for (const QString& folder : {BrushShareHelper::getBrushIconsPath(), BrushShareHelper::getTexturesPath()}) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
}

std::unique_ptr<BrushWraper> brush(const char* id, const char* name)
{
    auto* record = new Brush;
    record->set_id(id);
    record->set_name(name);
    record->set_spacing(1.0f);
    record->set_bruwmaxscale(1.0f);
    record->set_bruwscale(0.1f);
    record->set_width(50.0f);
    return std::unique_ptr<BrushWraper>(BrushWraper::wrap(record, false));
}

// The single-brush layout older versions wrote: the header's lengths, then
// the record and its three images.
QByteArray singleBrushFile(const Brush& record, const QByteArray& icon, const QByteArray& shape,
                           const QByteArray& texture)
{
    const QByteArray bytes = QByteArray::fromStdString(record.SerializeAsString());
    QByteArray out(BrushShareHelper::kHeaderSize, '\0');
    out.replace(0, 6, "orvbru");
    out += bytes + icon + shape + texture;
    QDataStream ds(&out, QIODevice::ReadWrite);
    ds.device()->seek(6);
    ds << qint32(1) << qint32(out.size()) << qint32(1) << qint32(1) << qint32(0) << qint32(0)
       << qint32(bytes.size()) << qint32(icon.size()) << qint32(shape.size()) << qint32(texture.size());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::fuzz::quietProtobufUtf8Lines();
    orv::paths::setWorkRootPath(workRoot().path());
    orv::paths::createWorkFolders();
    QDir().mkpath(BrushShareHelper::getBrushIconsPath());
    QDir().mkpath(BrushShareHelper::getTexturesPath());

    writeFile(BrushShareHelper::getBrushIconsPath() + "/icon", "icon-bytes");
    writeFile(BrushShareHelper::getTexturesPath() + "/shape", "shape-bytes-bytes");
    writeFile(BrushShareHelper::getTexturesPath() + "/tex", "texture-bytes");
    // One brush with every image and a dual brush, one with a built-in
    // shape, one with a texture only; and a stroke brush for the line types
    // that carry one.
    std::unique_ptr<BrushWraper> a = brush("AAAAAAAAAAAAAAAAAAAAAA", "A");
    a->brush->set_iconpath("icon");
    a->brush->set_useshape(true);
    a->brush->set_masktexpath("shape");
    a->brush->set_usetex(true);
    a->brush->set_texpath("tex");
    Brush* dual = a->brush->mutable_dualbrush();
    dual->set_id("dualdualdualdualdualdu");
    dual->set_useshape(true);
    dual->set_masktexpath("shape");
    dual->set_usetex(true);
    dual->set_texpath("tex");
    std::unique_ptr<BrushWraper> b = brush("BBBBBBBBBBBBBBBBBBBBBB", "B");
    b->brush->set_useshape(true);
    b->brush->set_masktexpath("ps120");
    std::unique_ptr<BrushWraper> c = brush("CCCCCCCCCCCCCCCCCCCCCC", "C");
    c->brush->set_usetex(true);
    c->brush->set_texpath("tex");
    std::unique_ptr<BrushWraper> s = brush("SSSSSSSSSSSSSSSSSSSSSS", "S");
    Brush* stroke = s->brush->mutable_strokebrush();
    stroke->set_id("strokestrokestrokestro");
    stroke->set_usetex(true);
    stroke->set_texpath("tex");

    std::vector<QByteArray> seeds;
    const QString out = workRoot().filePath("seed.bru");
    QList<BrushWraper*> three{a.get(), b.get(), c.get()};
    if (BrushShareHelper::exportBrushes(three, out, 1))
        seeds.push_back(readFile(out));
    QList<BrushWraper*> withStroke{s.get(), a.get()};
    if (BrushShareHelper::exportBrushes(withStroke, out, 4))
        seeds.push_back(readFile(out));
    seeds.push_back(singleBrushFile(*a->brush, "icon-bytes", "shape-bytes", "texture-bytes"));
    orv::fuzz::writeSeeds(seeds);
    emptyImageFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<Brush*> brushes;
    QList<std::pair<QString, QString>> errors;
    BrushShareHelper::importBrushes(orv::fuzz::inputFile(data, size), brushes, errors);
    qDeleteAll(brushes);
    emptyImageFolders();
    return 0;
}
