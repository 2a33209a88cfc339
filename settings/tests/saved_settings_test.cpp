/*
 * Checks how stored values become a SavedSettings and how written settings look in the store. A
 * table row puts one value in the store with StoreValue, then LoadFromStore reads it through a key
 * of its own and the whole result is compared, so the row also shows that the two absent values
 * take their defaults. The plain tests cover what a single row cannot: several values at once, the
 * exact bytes the writers leave, and very long values. The base fixture deletes the key around
 * each test, so no case sees what another stored.
 */
#include "settings/saved_settings.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_key.h"
#include "settings/tests/settings_store_fixture.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

using testing::kRegBinary;
using testing::kRegDword;
using testing::kRegSz;
using testing::SettingsStoreTest;
using testing::StoreValue;
using Bytes = std::vector<std::uint8_t>;

SavedSettings Corner(std::int32_t x, std::int32_t y) {
    SavedSettings settings;
    settings.cornerX = x;
    settings.cornerY = y;
    return settings;
}

SavedSettings Ask(std::uint32_t state) {
    SavedSettings settings;
    settings.askBeforeOverwriting = state;
    return settings;
}

SavedSettings Delete(std::uint32_t state) {
    SavedSettings settings;
    settings.deleteSources = state;
    return settings;
}

// Opens the key anew for each call, so the result comes from what the store holds and not from the
// key that wrote it.
SavedSettings LoadFromStore() {
    CSettingsKey key(kSettingsKeyName);
    SavedSettings settings = LoadSettings(key);
    key.Close();
    return settings;
}

// One value stored as (type, bytes), the other two absent.
struct ValueRuleCase {
    const char* name;
    const char* valueName;
    std::uint32_t type;
    Bytes bytes;
    // The complete expected result: the fields that the row does not store must come out as their
    // defaults, corner (0, 0), ask 1 and delete 0.
    SavedSettings loaded;
};

// GoogleTest finds this by argument lookup, so a failing row is shown by its name and not as raw
// bytes.
void PrintTo(const ValueRuleCase& c, std::ostream* out) { *out << c.name; }

// Two little-endian 32-bit numbers, x first: 9C FF FF FF is 0xFFFFFF9C, or -100, and 14 00 00 00
// is 20. It stands before the table because the rows copy it while they are initialized, which
// happens from top to bottom.
const Bytes kPositionMinus100And20{0x9C, 0xFF, 0xFF, 0xFF, 0x14, 0x00, 0x00, 0x00};

// A position counts only as kRegNone with exactly 8 bytes, a check state only as kRegNone with
// exactly 4; otherwise the default stays. The number itself is not judged: 7 and 0xFFFFFFFF come
// through as they are. Rows with the right length but another type test the type alone, such as
// seven digits and a zero byte, which make 8 bytes. Ignored check states hold bytes that differ
// from the default, so taking them by mistake would show.
const ValueRuleCase kValueRuleCases[] = {
    {"PositionAccepted", kPositionValueName, kRegNone, kPositionMinus100And20, Corner(-100, 20)},
    {"PositionLittleEndian",
     kPositionValueName,
     kRegNone,
     {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF},
     Corner(0x04030201, -2)},
    {"PositionAsBinaryIgnored", kPositionValueName, kRegBinary, kPositionMinus100And20,
     Corner(0, 0)},
    {"PositionAsDwordIgnored", kPositionValueName, kRegDword, kPositionMinus100And20, Corner(0, 0)},
    {"PositionAsStringOf8BytesIgnored",
     kPositionValueName,
     kRegSz,
     {'1', '2', '3', '4', '5', '6', '7', 0},
     Corner(0, 0)},
    {"PositionOf4BytesIgnored", kPositionValueName, kRegNone, {0x10, 0, 0, 0}, Corner(0, 0)},
    {"PositionOf12BytesIgnored", kPositionValueName, kRegNone, Bytes(12, 0x10), Corner(0, 0)},
    {"PositionEmptyIgnored", kPositionValueName, kRegNone, {}, Corner(0, 0)},
    {"OverwriteFilesZeroAccepted", kOverwriteFilesValueName, kRegNone, {0, 0, 0, 0}, Ask(0)},
    {"OverwriteFilesOneAccepted", kOverwriteFilesValueName, kRegNone, {1, 0, 0, 0}, Ask(1)},
    {"OverwriteFilesOtherNumberHandedOn",
     kOverwriteFilesValueName,
     kRegNone,
     {0xFF, 0xFF, 0xFF, 0xFF},
     Ask(0xFFFFFFFF)},
    {"OverwriteFilesAsDwordIgnored", kOverwriteFilesValueName, kRegDword, {0, 0, 0, 0}, Ask(1)},
    {"OverwriteFilesAsStringOf4BytesIgnored",
     kOverwriteFilesValueName,
     kRegSz,
     {'0', '0', '0', 0},
     Ask(1)},
    {"OverwriteFilesOf8BytesIgnored", kOverwriteFilesValueName, kRegNone, Bytes(8, 0), Ask(1)},
    {"OverwriteFilesOf3BytesIgnored", kOverwriteFilesValueName, kRegNone, Bytes(3, 0), Ask(1)},
    {"DeleteSourcesOneAccepted", kDeleteSourcesValueName, kRegNone, {1, 0, 0, 0}, Delete(1)},
    {"DeleteSourcesSevenHandedOn", kDeleteSourcesValueName, kRegNone, {7, 0, 0, 0}, Delete(7)},
    {"DeleteSourcesHighByteCounts",
     kDeleteSourcesValueName,
     kRegNone,
     {0, 0, 0, 1},
     Delete(0x01000000)},
    {"DeleteSourcesAsDwordIgnored", kDeleteSourcesValueName, kRegDword, {1, 0, 0, 0}, Delete(0)},
    {"DeleteSourcesAsBinaryIgnored", kDeleteSourcesValueName, kRegBinary, {1, 0, 0, 0}, Delete(0)},
    {"DeleteSourcesOf2BytesIgnored", kDeleteSourcesValueName, kRegNone, {1, 0}, Delete(0)},
};

class ValueRuleTest : public SettingsStoreTest,
                      public ::testing::WithParamInterface<ValueRuleCase> {};

TEST_P(ValueRuleTest, LoadsValueOrDefault) {
    const ValueRuleCase& c = GetParam();
    StoreValue(c.valueName, c.type, c.bytes);
    EXPECT_EQ(LoadFromStore(), c.loaded);
}

// Each row name becomes the end of a test name, so it must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Cases, ValueRuleTest, ::testing::ValuesIn(kValueRuleCases),
                         CaseName<ValueRuleCase>);

TEST_F(SettingsStoreTest, EachValueJudgedOnItsOwn) {
    // Right bytes under the wrong type: the corner falls back to (0, 0), while the two valid
    // values, both unlike their defaults, must still be taken.
    StoreValue(kPositionValueName, kRegBinary, kPositionMinus100And20);
    StoreValue(kOverwriteFilesValueName, kRegNone, {0, 0, 0, 0});
    StoreValue(kDeleteSourcesValueName, kRegNone, {1, 0, 0, 0});
    SavedSettings expected;
    expected.askBeforeOverwriting = 0;
    expected.deleteSources = 1;
    EXPECT_EQ(LoadFromStore(), expected);
}

TEST_F(SettingsStoreTest, WrittenSettingsReadBackUnchanged) {
    {
        // This key is gone before the checks begin, so they see only what reached the store.
        CSettingsKey key(kSettingsKeyName);
        EXPECT_TRUE(WritePosition(key, -300, 70000));
        EXPECT_TRUE(WriteCheckState(key, kOverwriteFilesValueName, 0));
        EXPECT_TRUE(WriteCheckState(key, kDeleteSourcesValueName, 7));
        key.Close();
    }
    CSettingsKey key(kSettingsKeyName);
    // -300 is 0xFFFFFED4, stored as D4 FE FF FF, and 70000 is 0x00011170, stored as 70 11 01 00.
    // The second does not fit in 16 bits, so a shortened coordinate would be noticed.
    const struct {
        const char* valueName;
        Bytes bytes;
    } stored[] = {
        {kPositionValueName, {0xD4, 0xFE, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
        {kOverwriteFilesValueName, {0, 0, 0, 0}},
        {kDeleteSourcesValueName, {7, 0, 0, 0}},
    };
    for (const auto& expected : stored) {
        const std::optional<RegistryValue> value = key.ReadValue(expected.valueName);
        // Stops the test here if the value is missing, since the next lines look inside the
        // optional.
        ASSERT_TRUE(value) << expected.valueName;
        EXPECT_EQ(value->type, kRegNone) << expected.valueName;
        EXPECT_EQ(value->bytes, expected.bytes) << expected.valueName;
    }
    SavedSettings written = Corner(-300, 70000);
    written.askBeforeOverwriting = 0;
    written.deleteSources = 7;
    EXPECT_EQ(LoadSettings(key), written);
    key.Close();
}

TEST_F(SettingsStoreTest, ValuesOfAnotherProgramAreIgnored) {
    // With its closing zero the text is 100001 bytes, wrong for a position in both type and
    // length. The 1048576 zero bytes below have the right type but the wrong length; reading just
    // their first four would give ask 0 where the default 1 is expected.
    std::string text(100000, 'x');
    Bytes longText(text.begin(), text.end());
    longText.push_back(0);
    StoreValue(kPositionValueName, kRegSz, longText);
    StoreValue(kOverwriteFilesValueName, kRegNone, Bytes(1 << 20, 0));
    StoreValue(kDeleteSourcesValueName, kRegNone, {1, 0, 0, 0});
    EXPECT_EQ(LoadFromStore(), Delete(1));
}

}  // namespace
}  // namespace lockvane
