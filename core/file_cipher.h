// The cipher of a run: holds a private copy of the password and copies an
// input stream to an output stream with every byte XORed with the
// password's repeating key. The same call encrypts and decrypts.
#pragma once

#include <cstddef>

#include "core/byte_streams.h"
#include "core/secret_bytes.h"

namespace lockvane {

// How much of a file one step of Transform reads, transforms and writes:
// large enough that a run makes about as few system calls as a plain copy.
constexpr std::size_t kTransformBlockSize = 1024 * 1024;

class CFileCipher {
public:
    explicit CFileCipher(InputStream* input = nullptr, OutputStream* output = nullptr)
        : input_(input), output_(output) {}
    CFileCipher(const CFileCipher&) = delete;
    CFileCipher& operator=(const CFileCipher&) = delete;

    // False, with the password held before kept, for a null or empty text.
    bool SetPassword(const char* text);

    // False, with the streams attached before kept, if either is null, the
    // input is not open or the output is not open.
    bool AttachStreams(InputStream* input, OutputStream* output);

    // False, touching nothing, unless both streams are open and a password
    // is held. Otherwise copies to the end of the input, restarting the key
    // at its first byte, and returns true; it stops early when the output
    // refuses a write, which the output stream then reports.
    bool Transform();

private:
    // The one block every Transform of this cipher works in, so that a run
    // of many small files allocates and fills it once; overwritten before it
    // is freed, since it holds a piece of the last file.
    class Block {
    public:
        Block() = default;
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block();
        // kTransformBlockSize bytes, allocated at the first use.
        unsigned char* data();

    private:
        unsigned char* bytes_ = nullptr;  // owned
    };

    InputStream* input_ = nullptr;    // not owned
    OutputStream* output_ = nullptr;  // not owned
    SecretBytes password_;            // empty while no password is held
    Block block_;
};

}  // namespace lockvane
