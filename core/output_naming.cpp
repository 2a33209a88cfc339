/*
 * Maps an input path to its output path by the suffix alone, without looking at the file: "a.txt"
 * gives "a.txt.lkv", and that path gives "a.txt" again.
 */
#include "core/output_naming.h"

#include <cstddef>

namespace lockvane {

const char kEncryptedSuffix[] = ".lkv";

namespace {
// The array's size counts its terminating zero, which no path carries; without it 4 remain.
constexpr std::size_t kSuffixLength = sizeof(kEncryptedSuffix) - 1;

bool EndsWithSuffix(const std::string& path) {
    return path.size() >= kSuffixLength &&
           path.compare(path.size() - kSuffixLength, kSuffixLength, kEncryptedSuffix) == 0;
}
}  // namespace

std::string MakeOutputPath(const std::string& inputPath) {
    return EndsWithSuffix(inputPath) ? StripSuffix(inputPath) : inputPath + kEncryptedSuffix;
}

std::string StripSuffix(const std::string& path) {
    std::string copy = path;
    if (EndsWithSuffix(copy)) {
        copy.resize(copy.size() - kSuffixLength);
    }
    return copy;
}

}  // namespace lockvane
