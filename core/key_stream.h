// The repeating key of a password, applied to a file's bytes block by block:
// byte j of a file is XORed with key[j mod n], where key[i] is
// password[i] XOR password[n-1-i].
#pragma once

#include <cstddef>

#include "core/secret_bytes.h"

namespace lockvane {

class KeyStream {
public:
    // `password` holds `length` bytes, length >= 1. The stream starts at
    // key byte 0.
    KeyStream(const unsigned char* password, std::size_t length);

    // Writes in[x] XOR the next key byte to out[x] for x < size and moves on
    // by `size` key bytes. `in` and `out` may be the same buffer.
    void Apply(const unsigned char* in, unsigned char* out, std::size_t size) noexcept;

private:
    // The key repeated over a whole chunk plus one key length, so that any
    // run of up to a chunk, from any key position, is one straight XOR.
    static constexpr std::size_t kChunk = 4096;

    std::size_t length_;
    std::size_t position_ = 0;  // index into the key of the next byte
    SecretBytes repeated_;      // kChunk + length_ bytes
};

// True when the password reads the same backwards, so that its key is all
// zeros and the transform would leave every byte as it is.
bool ReadsSameBackwards(const char* password) noexcept;

}  // namespace lockvane
