// Archive throughput: primitives and strings written to and read back from a
// buffer in memory, as the profile files and host-link packets do.
#include "framework/archive.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

// Times storing and loading through CArchive over an in-memory QBuffer, so no disk or socket cost
// enters the figures. The write benchmarks fill a byte array inside the timed loop; the read ones
// prepare an archive with StoredValues or StoredStrings beforehand, untimed, and load it again in
// each iteration. Values have to be read back with the type and count they were stored with, so
// both sides take these from the same constants and helpers.
constexpr int valuesPerRun = 16384;
constexpr qint64 stringBytesPerRun = 1 << 20;

// The cast in the loop wraps for BYTE, where i = 256 stores 0 again; int32 and double hold each
// index exactly.
template <class T> QByteArray StoredValues() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    for (int i = 0; i < valuesPerRun; ++i)
        ar << T(i);
    return bytes;
}

QString Text(int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar(char16_t(u'A' + i % 26)));
    return text;
}

// Enough strings of the length for about a mebibyte of archive.
int StringsPerRun(int length) {
    // Counts 2 bytes per UTF-16 unit plus 6 per string. Length 8 gives 22 bytes, 1048576 / 22
    // truncates to 47662, and the added one makes 47663, which takes the estimate past the full
    // mebibyte.
    return int(stringBytesPerRun / (2 * length + 6)) + 1;
}

QByteArray StoredStrings(const QString& text, int count) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    for (int i = 0; i < count; ++i)
        ar << text;
    return bytes;
}

template <class T> void BM_WritePrimitive(benchmark::State& state) {
    QByteArray bytes;
    for (auto _ : state) {
        // The array outlives the iteration, and a QBuffer opened WriteOnly without Truncate keeps
        // its contents and starts at position 0. Later iterations therefore overwrite the first
        // one's bytes instead of growing the array.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        for (int i = 0; i < valuesPerRun; ++i)
            ar << T(i);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * valuesPerRun * qint64(sizeof(T)));
}

template <class T> void BM_ReadPrimitive(benchmark::State& state) {
    QByteArray bytes = StoredValues<T>();
    for (auto _ : state) {
        // A new buffer per iteration puts the read position back at 0.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        T value{};
        for (int i = 0; i < valuesPerRun; ++i) {
            ar >> value;
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_WriteString(benchmark::State& state) {
    const QString text = Text(int(state.range(0)));
    const int count = StringsPerRun(text.size());
    QByteArray bytes;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        for (int i = 0; i < count; ++i)
            ar << text;
        benchmark::DoNotOptimize(bytes.data());
    }
    // Still one iteration's volume, since each pass rewrote the array from its start.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadString(benchmark::State& state) {
    const QString text = Text(int(state.range(0)));
    const int count = StringsPerRun(text.size());
    QByteArray bytes = StoredStrings(text, count);
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        QString read;
        for (int i = 0; i < count; ++i) {
            ar >> read;
            benchmark::DoNotOptimize(read.constData());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK_TEMPLATE(BM_WritePrimitive, BYTE);
BENCHMARK_TEMPLATE(BM_WritePrimitive, std::int32_t);
BENCHMARK_TEMPLATE(BM_WritePrimitive, double);
BENCHMARK_TEMPLATE(BM_ReadPrimitive, BYTE);
BENCHMARK_TEMPLATE(BM_ReadPrimitive, std::int32_t);
BENCHMARK_TEMPLATE(BM_ReadPrimitive, double);
BENCHMARK(BM_WriteString)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_ReadString)->Arg(8)->Arg(64)->Arg(1024);

BENCHMARK_MAIN();
