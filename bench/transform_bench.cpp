// The in-memory transform beside memcpy of the same buffer: the transform
// should cost little more than moving the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/key_stream.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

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

void BM_Transform(benchmark::State& state) {
    const std::string password = std::string("Lockvane-password-of-any-length-0123456789abcdefghijklmnopqrstuv")
                                     .substr(0, static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> in(kBufferSize, 0x5a), out(kBufferSize);
    lockvane::KeyStream key(reinterpret_cast<const unsigned char*>(password.data()), password.size());
    for (auto _ : state) {
        key.Apply(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_Transform)->ArgName("password_length")->Arg(6)->Arg(7)->Arg(16)->Arg(64);

}  // namespace
