#pragma once
#include <string>

#include "windows_query.h"

namespace lockvane::e2e {

// One row per value of HKEY_CURRENT_USER\<subkey>: name, type, length, bytes
// in hex. Throws when the key does not exist.
Rows DumpUserKey(const std::wstring& subkey);

}  // namespace lockvane::e2e
