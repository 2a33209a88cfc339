// Streams over memory, for the cipher's own tests: they count what was read
// and written so that a refusal can be shown to have touched nothing.
#pragma once

#include <algorithm>
#include <utility>
#include <cstddef>

#include "core/byte_streams.h"
#include "core/tests/test_support.h"

namespace lockvane::testing {

class MemoryInput : public InputStream {
public:
    explicit MemoryInput(Bytes data, bool open = true) : data_(std::move(data)), open_(open) {}
    bool IsOpen() const override { return open_; }
    std::size_t Read(unsigned char* buffer, std::size_t capacity) override {
        ++reads;
        const std::size_t got = std::min(capacity, data_.size() - position_);
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), got, buffer);
        position_ += got;
        return got;
    }
    bool Failed() const override { return false; }
    int reads = 0;

private:
    Bytes data_;
    std::size_t position_ = 0;
    bool open_;
};

class MemoryOutput : public OutputStream {
public:
    explicit MemoryOutput(bool open = true) : open_(open) {}
    bool IsOpen() const override { return open_; }
    bool Write(const unsigned char* data, std::size_t size) override {
        ++writes;
        if (acceptLimit_ < written.size() + size) {
            written.insert(written.end(), data, data + (acceptLimit_ - written.size()));
            failed_ = true;
            return false;
        }
        written.insert(written.end(), data, data + size);
        return true;
    }
    bool Failed() const override { return failed_; }
    // Makes the stream behave as a full disk after `bytes` bytes.
    void AcceptOnly(std::size_t bytes) { acceptLimit_ = bytes; }

    Bytes written;
    int writes = 0;

private:
    bool open_;
    bool failed_ = false;
    std::size_t acceptLimit_ = static_cast<std::size_t>(-1);
};

}  // namespace lockvane::testing
