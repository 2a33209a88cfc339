#include "core/key_stream.h"

#include <algorithm>
#include <cstring>

namespace lockvane {

namespace {

// The whole cost of a run in memory.
inline void XorLoop(const unsigned char* in, const unsigned char* key, unsigned char* out,
                    std::size_t size) noexcept {
    for (std::size_t x = 0; x < size; ++x) {
        out[x] = static_cast<unsigned char>(in[x] ^ key[x]);
    }
}

#if defined(__GNUC__) && defined(__i386__)
// The 32-bit build's baseline processor has no vector unit, which leaves the
// loop at a quarter of the speed that SSE2, found on nearly every processor
// the program meets, gives; so the SSE2 copy is chosen when the processor
// has it.
__attribute__((target("sse2"))) void XorRunSse2(const unsigned char* in, const unsigned char* key,
                                                unsigned char* out, std::size_t size) noexcept {
    XorLoop(in, key, out, size);
}

void XorRun(const unsigned char* in, const unsigned char* key, unsigned char* out,
            std::size_t size) noexcept {
    static const bool hasSse2 = __builtin_cpu_supports("sse2");
    if (hasSse2) {
        XorRunSse2(in, key, out, size);
    } else {
        XorLoop(in, key, out, size);
    }
}
#else
// Where the processor has wider vectors than the baseline of the build, the
// loader picks a copy that uses them.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void XorRun(const unsigned char* in, const unsigned char* key, unsigned char* out,
            std::size_t size) noexcept {
    XorLoop(in, key, out, size);
}
#endif

}  // namespace

KeyStream::KeyStream(const unsigned char* password, std::size_t length)
    : length_(length), repeated_(kChunk + length) {
    unsigned char* repeated = repeated_.data();
    for (std::size_t i = 0; i < length; ++i) {
        repeated[i] = static_cast<unsigned char>(password[i] ^ password[length - 1 - i]);
    }
    for (std::size_t i = length; i < repeated_.size(); ++i) {
        repeated[i] = repeated[i - length];
    }
}

void KeyStream::Apply(const unsigned char* in, unsigned char* out, std::size_t size) noexcept {
    while (size > 0) {
        const std::size_t run = std::min(size, kChunk);
        XorRun(in, repeated_.data() + position_, out, run);
        position_ = (position_ + run) % length_;
        in += run;
        out += run;
        size -= run;
    }
}

bool ReadsSameBackwards(const char* password) noexcept {
    const std::size_t length = std::strlen(password);
    for (std::size_t i = 0; i < length / 2; ++i) {
        if (password[i] != password[length - 1 - i]) {
            return false;
        }
    }
    return true;
}

}  // namespace lockvane
