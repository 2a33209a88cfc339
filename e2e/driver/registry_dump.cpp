/*
 * Reads the values of one key under the current user's hive into rows of text. A small owner
 * object holds the open key, so it is closed on the normal return and also when a failed read
 * throws, which discards the rows gathered so far.
 */
#include "registry_dump.h"

#include <stdexcept>

#include "text.h"

namespace lockvane::e2e {
namespace {

struct UserKey {
    HKEY key = nullptr;  // owned
    explicit UserKey(const std::wstring& subkey) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            key = nullptr;
        }
    }
    ~UserKey() {
        if (key) RegCloseKey(key);
    }
    UserKey(const UserKey&) = delete;
    UserKey& operator=(const UserKey&) = delete;
};

}  // namespace

Rows DumpUserKey(const std::wstring& subkey) {
    UserKey opened(subkey);
    if (!opened.key) throw std::runtime_error("no such key");
    Rows rows;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // RegEnumValueW overwrites both lengths with what it stored, so each pass sets them back
        // to the full buffer sizes. A longer name or longer data ends in the throw below.
        DWORD nameLength = 256;
        DWORD type = 0;
        unsigned char data[1024];
        DWORD dataLength = sizeof data;
        const LONG result =
            RegEnumValueW(opened.key, index, name, &nameLength, nullptr, &type, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS) return rows;
        if (result != ERROR_SUCCESS)
            throw std::runtime_error("could not read value " + std::to_string(index));
        rows.push_back({ToUtf8(std::wstring(name, nameLength)), std::to_string(type),
                        std::to_string(dataLength), HexBytes(data, dataLength)});
    }
}

}  // namespace lockvane::e2e
