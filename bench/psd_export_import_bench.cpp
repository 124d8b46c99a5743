// PSD files written and read as the export and the import do them, against
// GIMP (batch mode) and psd-tools on the same files, start-up excluded:
// - "layers20": a draft of 20 layers at 4096 x 4096, exported by us;
// - "canvas8": 8 layers covering a 4000 x 3000 canvas;
// - "pixels600": 600 layers of one pixel each on a 2000 x 2000 canvas.
// Import is the opening of a new draft from the file as the home screen asks
// for it (the import, then the opening of the stored draft), and the import
// alone; GIMP's load and psd-tools' reading of every layer's pixels are its
// peers. Export is the capture and the writing of the open draft; GIMP's PSD
// save (RLE) of the loaded file is its peer, GIMP's load and save each timed
// inside one GIMP process by its own clock. psd-tools has no save that codes
// pixels, so it has no export figure. The sides of a comparison take turns
// run by run (ours, then the peers, again), and every figure is the min and
// the median of the runs; the table at the end gives ours as a ratio to each
// peer. The memory an opening takes is measured in a fresh process for each
// opening, ours and psd-tools' alike. Our export is checked by reading it
// back with psd-tools: a file it cannot read, or one with another count of
// layers, fails the run. Run under Xvfb. With ORV_PSD_PROFILE_FILE set,
// only that file is opened once as a new draft (its seconds and the peak
// memory the opening added printed), for a profiler or the memory figure.
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PsdHelper.h"
#include "PsdPackBits.h"
#include "TaskQueueThread.h"
#include "draft_bench_helpers.h"
#include "view_bench_host.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kRuns = 3;
constexpr int kWaitMs = 1800000;

QQuickWindow* g_window = nullptr;
QString g_root;
QString g_peerScript;

struct PsdCase {
    std::string name;
    QString file;
    int width = 0;
    int height = 0;
    int layers = 0;
};
std::vector<PsdCase> g_cases;

// Seconds of every run, by case and by what was measured.
std::map<std::string, std::map<std::string, std::vector<double>>> g_seconds;
// Peak resident memory an opening added in a fresh process, in MiB, by case
// and side.
std::map<std::string, std::map<std::string, std::vector<double>>> g_peakMiB;

void record(const std::string& name, const std::string& what, double seconds)
{
    g_seconds[name][what].push_back(seconds);
}

double minOf(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --- Memory of this process ---

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The peak resident size starts again from the current one.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// --- Synthetic files, written from the format ---

void be16(QByteArray& out, int v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void be32(QByteArray& out, qint64 v)
{
    be16(out, int((v >> 16) & 0xFFFF));
    be16(out, int(v & 0xFFFF));
}

// One channel of rows, RLE: the compression field, the row counts, the rows.
QByteArray rleChannel(int w, int h, const std::function<uchar(int x, int y)>& at)
{
    QByteArray table, rows, line(w, '\0');
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            line[x] = char(at(x, y));
        const QByteArray packed = encodePackBitsRow(reinterpret_cast<const uchar*>(line.constData()), w);
        be16(table, int(packed.size()));
        rows += packed;
    }
    QByteArray out;
    be16(out, 1);
    return out + table + rows;
}

struct SyntheticLayer {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Straight RGBA of a pixel of the layer, by its canvas position.
    std::function<void(int x, int y, uchar* rgba)> pixel;
};

// An 8-bit RGB file of the layers (bottom first) and a white composite.
bool writeSyntheticPsd(const QString& path, int width, int height, const std::vector<SyntheticLayer>& layers)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray head("8BPS");
    be16(head, 1);
    head.append(6, '\0');
    be16(head, 4);
    be32(head, height);
    be32(head, width);
    be16(head, 8);
    be16(head, 3);
    be32(head, 0); // colour mode data
    be32(head, 0); // image resources
    QByteArray records, data;
    be16(records, -int(layers.size()));
    int index = 0;
    for (const SyntheticLayer& l : layers) {
        const int w = l.right - l.left, h = l.bottom - l.top;
        QByteArray channels[4];
        for (int c = 0; c < 4; ++c) {
            channels[c] = rleChannel(w, h, [&](int x, int y) {
                uchar rgba[4];
                l.pixel(l.left + x, l.top + y, rgba);
                return rgba[c];
            });
        }
        be32(records, l.top);
        be32(records, l.left);
        be32(records, l.bottom);
        be32(records, l.right);
        be16(records, 4);
        const int ids[4] = {0, 1, 2, -1};
        for (int c = 0; c < 4; ++c) {
            be16(records, ids[c] & 0xFFFF);
            be32(records, channels[c].size());
        }
        records.append("8BIMnorm");
        records.append(char(255));
        records.append(3, '\0');
        const QByteArray name = QStringLiteral("L%1").arg(index++).toLatin1();
        QByteArray extra;
        be32(extra, 0); // no mask
        be32(extra, 0); // no blending ranges
        const int field = int(name.size() + 1 + 3) / 4 * 4;
        extra.append(char(field - 1));
        extra.append(name);
        extra.append(QByteArray(field - 1 - name.size(), '\0'));
        be32(records, extra.size());
        records.append(extra);
        for (const QByteArray& channel : channels)
            data.append(channel);
    }
    QByteArray info = records + data;
    if (info.size() % 2)
        info.append('\0');
    QByteArray section;
    be32(section, info.size() + 8);
    be32(section, info.size());
    section.append(info);
    be32(section, 0);
    QByteArray composite;
    be16(composite, 1);
    const QByteArray whiteRow = encodePackBitsRow(reinterpret_cast<const uchar*>(QByteArray(width, char(255)).constData()), width);
    for (int r = 0; r < 4 * height; ++r)
        be16(composite, int(whiteRow.size()));
    for (int r = 0; r < 4 * height; ++r)
        composite.append(whiteRow);
    return file.write(head) == head.size() && file.write(section) == section.size()
        && file.write(composite) == composite.size();
}

// --- Our side ---

std::unique_ptr<BenchHost> newHost() { return newDraftBenchHost(g_window); }

bool onIoThread(OrvGLView* view, const std::function<void()>& fn) { return onViewIoThread(view, fn, kWaitMs); }

bool openDraft(OrvGLView* view, DraftEntity* draft) { return openBenchDraft(view, draft, kWaitMs); }

// The capture and the write, as the export's IO job does them.
bool exportPsd(OrvGLView* view, const QString& path, int width, int height)
{
    bool ok = false;
    onIoThread(view, [&] {
        QImage capture = view->captureBitmap(0, width, height, 1.0f, false, false);
        if (capture.isNull())
            return;
        PsdHelper helper(view->context, path);
        ok = helper.write(-1, capture, view->compositeCanvas);
        if (!ok)
            std::fprintf(stderr, "PSD export failed: %s\n", qPrintable(helper.message()));
    });
    return ok;
}

// A new draft opened from the file as the home screen asks for it; its
// view when every layer arrived.
std::unique_ptr<BenchHost> openPsdAsDraft(const PsdCase& c, std::unique_ptr<DraftEntity>& draft, double* seconds)
{
    auto host = newHost();
    NewDraftParams params;
    params.createFromPsd = c.file;
    draft.reset(DraftEntity::createNew(params));
    if (!host || !draft)
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    const bool opened = openDraft(host->view.load(), draft.get());
    *seconds = double(timer.nsecsElapsed()) / 1e9;
    const int layers = opened ? int(host->view.load()->context->layerManager->getLayers(0).size()) : 0;
    if (!opened || layers != c.layers) {
        std::fprintf(stderr, "%s: %d layers, %s\n", c.name.c_str(), layers,
                     qPrintable(host->view.load()->context->errorMessage));
        return nullptr;
    }
    return host;
}

// One opening of a new draft from the file; its seconds, or negative.
double oursOpenOnce(const PsdCase& c)
{
    std::unique_ptr<DraftEntity> draft;
    double seconds = 0;
    auto host = openPsdAsDraft(c, draft, &seconds);
    return host ? seconds : -1;
}

// The import alone: the file into the new draft's files, on a view of its
// own; its seconds, or negative.
double oursImportOnce(const PsdCase& c)
{
    auto host = newHost();
    if (!host)
        return -1;
    OrvGLView* view = host->view.load();
    NewDraftParams params;
    params.createFromPsd = c.file;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    view->context->draft = draft.get();
    draft->paintContext = view->context;
    bool read = false;
    QString message;
    QElapsedTimer timer;
    timer.start();
    onIoThread(view, [&] {
        PsdHelper helper(view->context, c.file);
        read = helper.read();
        message = helper.message();
    });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    view->context->draft = nullptr;
    if (!read) {
        std::fprintf(stderr, "%s import: %s\n", c.name.c_str(), qPrintable(message));
        return -1;
    }
    return seconds;
}

// The peak memory one opening of the file added, in MiB, measured by a fresh
// process of this benchmark; negative when it failed.
double oursOpeningPeakMiB(const PsdCase& c)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_PSD_PROFILE_FILE"), c.file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(kWaitMs) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: the fresh opening failed\n", c.name.c_str());
        return -1;
    }
    const QByteArray out = child.readAllStandardOutput();
    const int at = out.indexOf("peak ");
    bool ok = false;
    const double mib = at < 0 ? -1 : out.mid(at + 5).split(' ').value(0).toDouble(&ok);
    return ok ? mib : -1;
}

// --- GIMP, in batch mode, with a folder of its own ---

QString gimpFolder()
{
    return QDir(g_root).filePath(QStringLiteral("gimp"));
}

// One gimp-console run of the commands, then quit; what it printed, empty
// when it failed.
QByteArray runGimp(const QStringList& commands)
{
    QProcess gimp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIMP2_DIRECTORY"), gimpFolder());
    gimp.setProcessEnvironment(env);
    gimp.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-f")};
    for (const QString& command : commands)
        args << QStringLiteral("-b") << command;
    // A folder GIMP finds whole says nothing about missing data folders.
    for (const char* sub : {"gradients", "brushes", "patterns", "palettes", "tool-presets", "dynamics",
                            "mypaint-brushes", "fonts"})
        QDir().mkpath(QDir(gimpFolder()).filePath(QLatin1String(sub)));
    args << QStringLiteral("-b") << QStringLiteral("(gimp-quit 0)");
    gimp.start(QStringLiteral("gimp-console-2.10"), args);
    if (!gimp.waitForFinished(kWaitMs) || gimp.exitCode() != 0) {
        std::fprintf(stderr, "GIMP: %s\n", gimp.readAll().right(2000).constData());
        return {};
    }
    const QByteArray out = gimp.readAll();
    return out.isEmpty() ? QByteArray("\n") : out;
}

struct GimpTimes {
    double load = -1;
    double save = -1;
};

// The file loaded, then saved as out when out is given, in one GIMP process
// whose own clock times each step: the seconds of the load and of the save.
GimpTimes gimpLoadAndSave(const QString& file, const QString& out)
{
    const QString save = out.isEmpty() ? QString()
                                       : QStringLiteral("(file-psd-save RUN-NONINTERACTIVE image (car "
                                                        "(gimp-image-get-active-drawable image)) \"%1\" \"%1\" 1 0)")
                                             .arg(out);
    const QString script =
        QStringLiteral("(let* ((t0 (gettimeofday)) (image (car (gimp-file-load RUN-NONINTERACTIVE \"%1\" \"%1\"))) "
                       "(t1 (gettimeofday))) %2 (let ((t2 (gettimeofday))) (gimp-message (string-append \"ORV-TIMES\" "
                       "(apply string-append (map (lambda (n) (string-append \" \" (number->string n))) "
                       "(append t0 t1 t2)))))))")
            .arg(file, save);
    const QByteArray printed = runGimp({script});
    GimpTimes times;
    const int at = printed.indexOf("ORV-TIMES");
    if (at < 0) {
        if (!printed.isEmpty())
            std::fprintf(stderr, "GIMP printed no times: %s\n", printed.right(2000).constData());
        return times;
    }
    const QList<QByteArray> words = printed.mid(at).split('\n').value(0).simplified().split(' ');
    if (words.size() != 7)
        return times;
    const auto clock = [&](int i) { return words[1 + 2 * i].toDouble() + words[2 + 2 * i].toDouble() / 1e6; };
    times.load = clock(1) - clock(0);
    if (!out.isEmpty() && QFileInfo::exists(out))
        times.save = clock(2) - clock(1);
    return times;
}

// --- psd-tools, one process for every run: its start-up is not measured ---

class PsdToolsPeer {
public:
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {g_peerScript});
        return m_process.waitForStarted(60000);
    }
    ~PsdToolsPeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }
    // Seconds the peer reports for one command; negative when it failed.
    double ask(const QString& command)
    {
        m_process.write(command.toUtf8() + '\n');
        if (!m_process.waitForBytesWritten(60000))
            return -1;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWaitMs))
                return -1;
        }
        bool ok = false;
        const double seconds = m_process.readLine().trimmed().toDouble(&ok);
        return ok ? seconds : -1;
    }

private:
    QProcess m_process;
};

PsdToolsPeer* g_psdTools = nullptr;

// The peak memory psd-tools' reading of every layer's pixels added, in MiB,
// in a fresh interpreter; negative when it failed.
double psdToolsPeakMiB(const PsdCase& c)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), {g_peerScript, QStringLiteral("--peak"), c.file});
    if (!peer.waitForFinished(kWaitMs) || peer.exitCode() != 0)
        return -1;
    bool ok = false;
    const double mib = peer.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? mib : -1;
}

// --- The runs, the sides taking turns ---

// Every run: our opening, our import alone, GIMP's load, psd-tools' read, and
// the memory of an opening of ours and of psd-tools' in fresh processes.
void BM_OpensPsd(benchmark::State& state, size_t index)
{
    const PsdCase& c = g_cases[index];
    for (auto _ : state) {
        const double open = oursOpenOnce(c);
        const double import = oursImportOnce(c);
        const GimpTimes gimp = gimpLoadAndSave(c.file, QString());
        const double psdTools = g_psdTools->ask(QStringLiteral("read\t") + c.file);
        const double oursPeak = oursOpeningPeakMiB(c);
        const double peerPeak = psdToolsPeakMiB(c);
        if (open < 0 || import < 0 || gimp.load < 0 || psdTools < 0 || oursPeak < 0 || peerPeak < 0) {
            std::fprintf(stderr, "%s: open %.2f, import %.2f, GIMP load %.2f, psd-tools read %.2f, peaks %.0f, %.0f\n",
                         c.name.c_str(), open, import, gimp.load, psdTools, oursPeak, peerPeak);
            state.SkipWithError("a side did not open the file");
            break;
        }
        state.SetIterationTime(open);
        record(c.name, "ours open", open);
        record(c.name, "ours import", import);
        record(c.name, "GIMP load", gimp.load);
        record(c.name, "psd-tools read", psdTools);
        g_peakMiB[c.name]["ours"].push_back(oursPeak);
        g_peakMiB[c.name]["psd-tools"].push_back(peerPeak);
    }
}

// Every run: our export of the opened draft, then GIMP's load and save of
// the file in one process. Our last file is read back by psd-tools.
void BM_ExportsPsd(benchmark::State& state, size_t index)
{
    const PsdCase& c = g_cases[index];
    std::unique_ptr<DraftEntity> draft;
    double opening = 0;
    auto host = openPsdAsDraft(c, draft, &opening);
    if (!host) {
        state.SkipWithError("the PSD did not open");
        return;
    }
    const QString out = QDir(g_root).filePath(QString::fromStdString(c.name) + QStringLiteral("-ours.psd"));
    const QString gimpOut = QDir(g_root).filePath(QString::fromStdString(c.name) + QStringLiteral("-gimp.psd"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!exportPsd(host->view.load(), out, c.width, c.height)) {
            state.SkipWithError("the export failed");
            break;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        QFile::remove(gimpOut);
        const GimpTimes gimp = gimpLoadAndSave(c.file, gimpOut);
        if (gimp.save < 0) {
            state.SkipWithError("GIMP did not save the file");
            break;
        }
        state.SetIterationTime(seconds);
        record(c.name, "ours export", seconds);
        record(c.name, "GIMP save", gimp.save);
    }
    bool backgroundShown = false;
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        backgroundShown = !draft->currentDrawData().bgishide();
    }
    const int expected = c.layers + (backgroundShown ? 1 : 0);
    const double layers = g_psdTools->ask(QStringLiteral("layers\t") + out);
    std::printf("%s: psd-tools reads %d layers of our export (%d expected)\n", c.name.c_str(), int(layers), expected);
    if (int(layers) != expected)
        state.SkipWithError("psd-tools does not read our export as the draft's layers");
}

// --- The fixtures ---

bool makeLayers20()
{
    constexpr int side = 4096, layers = 20;
    NewDraftParams params;
    params.width = side;
    params.height = side;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    auto host = newHost();
    if (!draft || !host || !openDraft(host->view.load(), draft.get()))
        return false;
    OrvGLView* view = host->view.load();
    bool painted = false;
    if (!runJob(view, [&] { painted = paintBenchLayers(view, side, layers); }, 600000) || !painted)
        return false;
    {
        // Without the background's record the file holds the 20 layers only.
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        draft->currentDrawData().set_bgishide(true);
    }
    const QString file = QDir(g_root).filePath(QStringLiteral("layers20.psd"));
    if (!exportPsd(view, file, side, side))
        return false;
    g_cases.push_back({"layers20", file, side, side, layers});
    return true;
}

bool makeCanvas8()
{
    constexpr int w = 4000, h = 3000;
    std::vector<SyntheticLayer> layers;
    for (int i = 0; i < 8; ++i) {
        SyntheticLayer l{0, 0, w, h, [i](int x, int y, uchar* p) {
                             // Bands of colour, some transparent, soft edges between them.
                             const int band = ((x + i * 131) / 200 + (y + i * 57) / 150) % 4;
                             p[0] = uchar(x * 3 + i * 40);
                             p[1] = uchar(y * 2 + band * 60);
                             p[2] = uchar(i * 30 + band * 20);
                             p[3] = band == 0 ? 0 : band == 1 ? uchar((x + y) & 0xFF) : 255;
                         }};
        layers.push_back(std::move(l));
    }
    const QString file = QDir(g_root).filePath(QStringLiteral("canvas8.psd"));
    if (!writeSyntheticPsd(file, w, h, layers))
        return false;
    g_cases.push_back({"canvas8", file, w, h, 8});
    return true;
}

bool makePixels600()
{
    constexpr int side = 2000;
    std::vector<SyntheticLayer> layers;
    for (int i = 0; i < 600; ++i) {
        const int x = (i * 37) % side, y = (i * 53) % side;
        layers.push_back({x, y, x + 1, y + 1, [i](int, int, uchar* p) {
                              p[0] = uchar(i);
                              p[1] = uchar(i * 7);
                              p[2] = uchar(255 - i);
                              p[3] = 255;
                          }});
    }
    const QString file = QDir(g_root).filePath(QStringLiteral("pixels600.psd"));
    if (!writeSyntheticPsd(file, side, side, layers))
        return false;
    g_cases.push_back({"pixels600", file, side, side, 600});
    return true;
}

void registerBenchmarks()
{
    for (size_t i = 0; i < g_cases.size(); ++i) {
        const std::string& n = g_cases[i].name;
        const auto add = [&](const std::string& what, void (*fn)(benchmark::State&, size_t)) {
            benchmark::RegisterBenchmark((what + "/" + n).c_str(), fn, i)
                ->Unit(benchmark::kSecond)
                ->UseManualTime()
                ->Iterations(kRuns);
        };
        add("Opens", BM_OpensPsd);
        add("Exports", BM_ExportsPsd);
    }
}

void printTable()
{
    std::printf("\nPSD import and export, seconds (min / median of %d runs, the sides taking turns), and ours as a "
                "ratio to each peer\n",
                kRuns);
    std::printf("GIMP's load and save are timed inside one GIMP process; psd-tools runs in one process and has no "
                "export: its save writes back the records it read without coding any pixel.\n");
    const auto row = [](const std::string& name, const char* label, const char* ours, const char* peer) {
        const auto& s = g_seconds[name];
        const auto o = s.find(ours), p = s.find(peer);
        if (o == s.end() || p == s.end() || o->second.empty() || p->second.empty())
            return;
        std::printf("  %-10s %-22s ours %7.2f / %7.2f  %-15s %7.2f / %7.2f  ratio %5.2f / %5.2f\n", name.c_str(),
                    label, minOf(o->second), medianOf(o->second), peer, minOf(p->second), medianOf(p->second),
                    minOf(o->second) / std::max(1e-9, minOf(p->second)),
                    medianOf(o->second) / std::max(1e-9, medianOf(p->second)));
    };
    for (const PsdCase& c : g_cases) {
        auto& peak = g_peakMiB[c.name];
        std::printf("%s: %d layers, %d x %d, %.1f MiB; an opening's peak memory in a fresh process: ours %.0f / %.0f "
                    "MiB, psd-tools' read %.0f / %.0f MiB (min / median)\n",
                    c.name.c_str(), c.layers, c.width, c.height, double(QFileInfo(c.file).size()) / (1024.0 * 1024.0),
                    minOf(peak["ours"]), medianOf(peak["ours"]), minOf(peak["psd-tools"]),
                    medianOf(peak["psd-tools"]));
        row(c.name, "open (import+open)", "ours open", "GIMP load");
        row(c.name, "open (import+open)", "ours open", "psd-tools read");
        row(c.name, "import alone", "ours import", "GIMP load");
        row(c.name, "import alone", "ours import", "psd-tools read");
        row(c.name, "export", "ours export", "GIMP save");
    }
}

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    g_root = root.path();
    g_peerScript = QStringLiteral(ORV_BENCH_SOURCE_DIR "/psd_tools_peer.py");
    orv::paths::setWorkRoot(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    QDir().mkpath(gimpFolder());

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;

    if (qEnvironmentVariableIsSet("ORV_PSD_PROFILE_FILE")) {
        const QString file = qEnvironmentVariable("ORV_PSD_PROFILE_FILE");
        auto host = newHost();
        NewDraftParams params;
        params.createFromPsd = file;
        std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
        const qint64 before = statusKiB("VmRSS:");
        resetPeakResident();
        QElapsedTimer timer;
        timer.start();
        const bool opened = host && draft && openDraft(host->view.load(), draft.get());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double peak = double(statusKiB("VmHWM:") - before) / 1024.0;
        std::printf("%s: %s in %.2f s, peak %.1f MiB over the %.1f MiB before\n", qPrintable(file),
                    opened ? "opened" : "not opened", seconds, peak, double(before) / 1024.0);
        return opened ? 0 : 1;
    }
    if (!makeLayers20() || !makeCanvas8() || !makePixels600()) {
        std::fprintf(stderr, "the PSD files could not be made\n");
        return 1;
    }
    PsdToolsPeer psdTools;
    if (!psdTools.start())
        return 1;
    g_psdTools = &psdTools;
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    g_psdTools = nullptr;
    return 0;
}
