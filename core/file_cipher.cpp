#include "core/file_cipher.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/key_stream.h"

namespace lockvane {

namespace {
// Large enough that a run costs about as many system calls as a plain copy.
constexpr std::size_t kBlockSize = 256 * 1024;
}  // namespace

bool CFileCipher::SetPassword(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    const std::size_t length = std::strlen(text);
    SecretBytes copy(length);
    std::memcpy(copy.data(), text, length);
    password_ = std::move(copy);
    return true;
}

bool CFileCipher::AttachStreams(InputStream* input, OutputStream* output) {
    if (input == nullptr || output == nullptr || !input->IsOpen() || !output->IsOpen()) {
        return false;
    }
    input_ = input;
    output_ = output;
    return true;
}

bool CFileCipher::Transform() {
    if (input_ == nullptr || !input_->IsOpen() || output_ == nullptr || !output_->IsOpen() ||
        password_.empty()) {
        return false;
    }
    KeyStream key(password_.data(), password_.size());
    std::vector<unsigned char> block(kBlockSize);
    for (;;) {
        const std::size_t got = input_->Read(block.data(), block.size());
        if (got == 0) {
            return true;
        }
        key.Apply(block.data(), block.data(), got);
        if (!output_->Write(block.data(), got)) {
            return true;
        }
    }
}

}  // namespace lockvane
