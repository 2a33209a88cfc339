// The in-memory transform beside memcpy of the same buffer: the transform
// should cost little more than moving the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/file_cipher.h"
#include "core/key_stream.h"

namespace {

// One block of a run.
constexpr std::size_t kBufferSize = lockvane::kTransformBlockSize;

void BM_Memcpy(benchmark::State& state) {
    std::vector<unsigned char> in(kBufferSize, 0x5a), out(kBufferSize);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_Memcpy);

lockvane::KeyStream KeyOfLength(const benchmark::State& state) {
    static const char kText[] = "Lockvane-password-of-any-length-0123456789abcdefghijklmnopqrstuv";
    static_assert(sizeof(kText) > 64, "long enough for every length measured");
    return lockvane::KeyStream(reinterpret_cast<const unsigned char*>(kText),
                               static_cast<std::size_t>(state.range(0)));
}

// From one buffer into another, as memcpy does.
void BM_Transform(benchmark::State& state) {
    lockvane::KeyStream key = KeyOfLength(state);
    std::vector<unsigned char> in(kBufferSize, 0x5a), out(kBufferSize);
    for (auto _ : state) {
        key.Apply(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_Transform)->ArgName("password_length")->Arg(6)->Arg(7)->Arg(16)->Arg(64);

// Within one buffer, as a run does with each block it has read.
void BM_TransformInPlace(benchmark::State& state) {
    lockvane::KeyStream key = KeyOfLength(state);
    std::vector<unsigned char> block(kBufferSize, 0x5a);
    for (auto _ : state) {
        key.Apply(block.data(), block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_TransformInPlace)->ArgName("password_length")->Arg(6)->Arg(7)->Arg(16)->Arg(64);

}  // namespace
