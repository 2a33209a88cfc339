#include "core/file_cipher.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/key_stream.h"
#include "text/wipe.h"

namespace lockvane {

namespace {
// The system copies to and from a page-aligned buffer markedly faster than
// to one that starts a few bytes into a page, as the heap would give.
constexpr std::align_val_t kBlockAlignment{4096};
}  // namespace

CFileCipher::Block::~Block() {
    if (bytes_ != nullptr) {
        // After a decrypting run it holds the plain text of the user's file.
        WipeMemory(bytes_, kTransformBlockSize);
        ::operator delete(bytes_, kBlockAlignment);
    }
}

unsigned char* CFileCipher::Block::data() {
    if (bytes_ == nullptr) {
        bytes_ = static_cast<unsigned char*>(::operator new(kTransformBlockSize, kBlockAlignment));
    }
    return bytes_;
}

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
    unsigned char* const block = block_.data();
    for (;;) {
        const std::size_t got = input_->Read(block, kTransformBlockSize);
        if (got == 0) {
            return true;
        }
        key.Apply(block, block, got);
        if (!output_->Write(block, got)) {
            return true;
        }
    }
}

}  // namespace lockvane
