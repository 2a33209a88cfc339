/*
 * Implements the zeroed allocation, the moves and the wiping of a secret buffer; Clear serves both
 * the destructor and move assignment.
 */
#include "core/secret_bytes.h"

#include <utility>

#include "text/wipe.h"

namespace lockvane {

SecretBytes::SecretBytes(std::size_t size)
    : bytes_(size == 0 ? nullptr : new unsigned char[size]()), size_(size) {}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // Wiped first: moving into bytes_ would free the old bytes unwiped.
        Clear();
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecretBytes::Clear() noexcept {
    if (bytes_) {
        WipeMemory(bytes_.get(), size_);
    }
    bytes_.reset();
    size_ = 0;
}

}  // namespace lockvane
