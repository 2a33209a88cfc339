/*
 * Makes test files with known bytes, reads folders back and drives one batch run without a window.
 * RunPaths hands RunBatch the caller's prompt; ScriptedPrompt logs each box in `calls` and takes
 * its answers from a queue that the test fills beforehand. PatternBytes supplies the input and
 * ExpectedTransform works out the output separately, so a result is compared with bytes the run
 * had no part in.
 */
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>

namespace lockvane::testing {

namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(NativePath(folder))) {
        names.push_back(entry.path().filename().u8string());
    }
    // directory_iterator promises no order, so lists can be compared only after this sort by byte
    // value.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing. An error counts as absent.
    return fs::exists(fs::symlink_status(NativePath(path), ignored));
}

Bytes PatternBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    std::minstd_rand random(seed);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(random() >> 7);
    }
    return bytes;
}

// `password` must not be empty when there is data, since n divides j. "secret" gives the key 07 00
// 11 11 00 07 in hex ('s' ^ 't' = 07, 'e' ^ 'e' = 00); being an XOR, a second pass restores the
// data.
Bytes ExpectedTransform(const Bytes& data, const std::string& password) {
    const std::size_t n = password.size();
    Bytes out(data.size());
    for (std::size_t j = 0; j < data.size(); ++j) {
        const std::size_t i = j % n;
        const auto key = static_cast<unsigned char>(password[i] ^ password[n - 1 - i]);
        out[j] = static_cast<unsigned char>(data[j] ^ key);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const PromptCall& call) {
    return out << (call.kind == PromptCall::kError ? "ShowError(" : "AskYesNo(") << '"' << call.text
               << "\", \"" << call.caption << "\")";
}

PromptCall Error(const std::string& text) { return {PromptCall::kError, text, "Error"}; }
PromptCall Question(const std::string& text) { return {PromptCall::kQuestion, text, "Warning"}; }

void ScriptedPrompt::ShowError(const std::string& text, const std::string& caption) {
    calls.push_back({PromptCall::kError, text, caption});
}

bool ScriptedPrompt::AskYesNo(const std::string& text, const std::string& caption) {
    calls.push_back({PromptCall::kQuestion, text, caption});
    // A question the script did not foresee fails the test and is answered "No".
    if (answersNo_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return true;
    }
    const bool no = answersNo_.front();
    answersNo_.pop_front();
    return no;
}

// `remaining` must not be the same object as `files`: the callback erases from it while RunBatch
// still has `files`.
BatchResult RunPaths(const PendingFileList& files, const std::string& password,
                     const RunOptions& options, UserPrompt& prompt, PendingFileList& remaining) {
    RecordingBusy busy;
    remaining = files;
    return RunBatch(
        files, password, password, options, prompt, busy,
        [&remaining](std::size_t position) {
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
        },
        [] {});
}

}  // namespace lockvane::testing
