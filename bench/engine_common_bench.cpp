// Speed of the engine's common helpers on draft-sized data.
#include "FileHelper.h"
#include "OrvRandom.h"

#include <benchmark/benchmark.h>

#include <google/protobuf/wrappers.pb.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
constexpr int64_t kPayload = 64ll << 20;

std::string payloadBytes()
{
    std::string bytes(kPayload, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0x3f); // compressible like layer data, never all zero
    }
    return bytes;
}

void BM_WriteRecordToFile(benchmark::State& state)
{
    QTemporaryDir dir;
    google::protobuf::BytesValue record;
    record.set_value(payloadBytes());
    const QString path = dir.path() + "/paint.dat";
    for (auto _ : state) {
        if (!FileHelper::writeToFile(path, &record))
            state.SkipWithError("writeToFile failed");
    }
    state.SetBytesProcessed(state.iterations() * kPayload);
}
BENCHMARK(BM_WriteRecordToFile)->Unit(benchmark::kMillisecond);

void BM_ZipPayload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = dir.path() + "/layer.bin";
    const std::string bytes = payloadBytes();
    FileHelper::writeBytes(source, bytes.data(), int64_t(bytes.size()));
    const QString archive = dir.path() + "/draft.zip";
    for (auto _ : state) {
        if (!FileHelper::zip(archive, {source}, {}, false))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * kPayload);
}
BENCHMARK(BM_ZipPayload)->Unit(benchmark::kMillisecond);

void BM_RandomNext(benchmark::State& state)
{
    Random random;
    random.setSeed(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.next(32));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomNext);

void BM_RandomNextFloat(benchmark::State& state)
{
    Random random;
    random.setSeed(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.nextFloat());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomNextFloat);
} // namespace

BENCHMARK_MAIN();
