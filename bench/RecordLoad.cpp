// Reading a long list of small records: the shape of a stage file's and the database's lists.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "records/DbPicture.h"

namespace {

// Builds a picture list in memory, writes it once to a temporary file and times reading it back.
// Integers go low byte first; a string is its length, closing zero counted, then its bytes. The
// layout is written by hand here, so it must follow what the record's reader expects.
void PutI32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

void PutStr(std::string& out, const std::string& text) {
    PutI32(out, static_cast<int32_t>(text.size() + 1));
    out += text;
    out.push_back('\0');
}

void BM_ReadPictureList(benchmark::State& state) {
    nDataVersion = DATA_VERSION;
    nFileVersion = DATA_VERSION;
    const int count = static_cast<int>(state.range(0));
    std::string bytes;
    PutI32(bytes, count);
    for (int i = 0; i < count; ++i) {
        // One record is 54 bytes: 12 for three integers, 4 + 13 and 4 + 21 for the strings.
        PutI32(bytes, 1);
        PutI32(bytes, 0);
        PutI32(bytes, 2);
        PutStr(bytes, "picture name");
        PutStr(bytes, "bmp\\picture\\file.png");
    }
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::tmpfile(), &std::fclose);
    std::fwrite(bytes.data(), 1, bytes.size(), fp.get());
    for (auto _ : state) {
        // Without this the second pass would start at the end of the file; C also requires a
        // repositioning between writing and reading.
        std::rewind(fp.get());
        CheckedVector<cDbPicture> list;
        bool ok = ReadListReplace(fp.get(), list, cDbPicture());
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadPictureList)->Arg(1000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
