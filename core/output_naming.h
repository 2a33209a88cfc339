// Which way a file goes is read from its name alone: a path ending in ".lkv"
// is decrypted to the path without it, any other path is encrypted to the
// path with it appended. Byte for byte and case-sensitive.
#pragma once

#include <string>

namespace lockvane {

extern const char kEncryptedSuffix[];  // ".lkv"

std::string MakeOutputPath(const std::string& inputPath);

// A copy of the path without its last four bytes if they are ".lkv".
std::string StripSuffix(const std::string& path);

}  // namespace lockvane
