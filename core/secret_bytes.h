// Bytes that must not outlive their use in memory: the password copy and the
// key. They are overwritten with zeros before the memory goes back to the
// heap, so that a later allocation or a memory dump does not find them.
#pragma once

#include <cstddef>
#include <memory>

namespace lockvane {

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes() { Clear(); }

    // Zeroes and frees the bytes; afterwards the object is empty.
    void Clear() noexcept;

    unsigned char* data() noexcept { return bytes_.get(); }
    const unsigned char* data() const noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

private:
    std::unique_ptr<unsigned char[]> bytes_;  // owned
    std::size_t size_ = 0;
};

}  // namespace lockvane
