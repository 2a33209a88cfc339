/*
 * Checks when CSettingsKey opens, creates, reads and closes its key, and which calls reach the
 * registry behind it. An ObservedRegistry passes calls on to the default store, so it sees the
 * values that StoreValue puts there, while its counters record the traffic and its hooks act in
 * the middle of a read. A RefusingRegistry plays a key that cannot be had. Each such store is
 * declared before the key that uses it, because the key's destructor may still call CloseKey on
 * it.
 */
#include "settings/settings_key.h"

#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "settings/saved_settings.h"
#include "settings/tests/settings_store_fixture.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

using testing::kRegBinary;
using testing::ObservedRegistry;
using testing::RefusingRegistry;
using testing::SettingsKeyExists;
using testing::SettingsStoreTest;
using testing::StoreValue;
using Bytes = std::vector<std::uint8_t>;

TEST_F(SettingsStoreTest, FirstUseCreatesTheKeyEmpty) {
    // The fixture has just removed the key, so its presence further down is the constructor's
    // doing.
    ASSERT_FALSE(SettingsKeyExists());
    CSettingsKey key(kSettingsKeyName);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_TRUE(SettingsKeyExists());
    EXPECT_FALSE(key.ReadValue(kPositionValueName));
    EXPECT_EQ(LoadSettings(key), SavedSettings{});
    key.Close();
}

TEST_F(SettingsStoreTest, ExistingKeyIsOpenedWithItsValues) {
    StoreValue("Other", kRegBinary, {1, 2, 3});
    ObservedRegistry store;
    CSettingsKey key(kSettingsKeyName, store);
    ASSERT_TRUE(key.IsOpen());
    std::optional<RegistryValue> value = key.ReadValue("Other");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, kRegBinary);
    EXPECT_EQ(value->bytes, (Bytes{1, 2, 3}));
    key.Close();
    EXPECT_EQ(store.keysOpened, 1);
    EXPECT_EQ(store.keysClosed, 1);
}

// Creating asks for more rights than opening does: a key that exists is only
// opened, so a user allowed to read and write it but not more still can.
TEST_F(SettingsStoreTest, CreatedOnlyWhenItCannotBeOpened) {
    // The fixture left no key, so the first scope tries to open, fails and creates: one call of
    // each. The second scope finds the key and only opens it, giving two opens and still one
    // create.
    ObservedRegistry store;
    {
        CSettingsKey key(kSettingsKeyName, store);
        EXPECT_TRUE(key.IsOpen());
    }
    EXPECT_EQ(store.openCalls, 1);
    EXPECT_EQ(store.createCalls, 1);
    {
        CSettingsKey key(kSettingsKeyName, store);
        EXPECT_TRUE(key.IsOpen());
    }
    EXPECT_EQ(store.openCalls, 2);
    EXPECT_EQ(store.createCalls, 1);
    EXPECT_EQ(store.keysClosed, 2);
}

// Needs no fixture, because the refusing store never touches the real one.
TEST(SettingsKeyRefusedTest, NothingIsReadOrWrittenAndDefaultsApply) {
    RefusingRegistry store;
    CSettingsKey key(kSettingsKeyName, store);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.ReadValue(kPositionValueName));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(key.WriteValue(kDeleteSourcesValueName, &byte, 1, kRegNone));
    EXPECT_FALSE(WritePosition(key, 10, 20));
    EXPECT_FALSE(WriteCheckState(key, kOverwriteFilesValueName, 0));
    EXPECT_EQ(LoadSettings(key), SavedSettings{});
    key.Close();
    // RefusingRegistry counts CloseKey too, so zero also means that closing a key that never
    // opened makes no call.
    EXPECT_EQ(store.callsOnKey, 0);
}

// Two explicit closes and the destructor together must give one CloseKey, since a handle may be
// closed only once. The second scope relies on the destructor alone and brings the count to two.
TEST_F(SettingsStoreTest, ClosedOnceWhetherClosedExplicitlyOrByScope) {
    ObservedRegistry store;
    {
        CSettingsKey key(kSettingsKeyName, store);
        key.Close();
        key.Close();
    }
    EXPECT_EQ(store.keysClosed, 1);
    { CSettingsKey key(kSettingsKeyName, store); }
    EXPECT_EQ(store.keysClosed, 2);
    EXPECT_EQ(store.keysOpened, 2);
}

TEST_F(SettingsStoreTest, ClosedWhenAReadFailsPartway) {
    StoreValue(kPositionValueName, kRegNone, Bytes(8));
    ObservedRegistry store;
    // Throws after the length query has been answered, while the handle is open. The exception
    // leaves LoadSettings with no Close call, so the handle is released only by the destructor at
    // the end of the scope.
    store.beforeValueQuery = [] { throw std::bad_alloc(); };
    {
        CSettingsKey key(kSettingsKeyName, store);
        EXPECT_THROW(LoadSettings(key), std::bad_alloc);
    }
    EXPECT_EQ(store.keysOpened, 1);
    EXPECT_EQ(store.keysClosed, 1);
}

TEST_F(SettingsStoreTest, AfterCloseNothingReachesTheStore) {
    ObservedRegistry store;
    CSettingsKey key(kSettingsKeyName, store);
    key.Close();
    // The baseline is taken after Close, so any query or write that still got through would raise
    // the count.
    const int callsBefore = store.callsOnKey;
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(WritePosition(key, 1, 2));
    EXPECT_FALSE(key.ReadValue(kPositionValueName));
    EXPECT_EQ(store.callsOnKey, callsBefore);
    // A fresh key on the default store confirms that the refused WritePosition left no value
    // behind.
    CSettingsKey later(kSettingsKeyName);
    EXPECT_FALSE(later.ReadValue(kPositionValueName));
}

// Another program rewrites the value between the two queries of one read.
struct RewriteCase {
    const char* name;
    // What the store holds when the length is asked for.
    Bytes before;
    // What it holds by the time the bytes are fetched.
    Bytes after;
    // What ReadValue must return; nullopt means that the read fails.
    std::optional<Bytes> read;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

// The length from the first query decides how much the second may deliver. With 4 bytes before and
// 8 after, the new value does not fit and the read fails; with 12 before and 8 after, the result
// must be cut to 8. The fills 0xAA and 0xBB show which version was read.
const RewriteCase kRewriteCases[] = {
    {"GrownFailsTheRead", Bytes(4, 0xAA), Bytes(8, 0xBB), std::nullopt},
    {"GrownFromEmptyFailsTheRead", Bytes{}, Bytes(8, 0xBB), std::nullopt},
    {"GrownHugeFailsTheRead", Bytes(8, 0xAA), Bytes(1 << 16, 0xBB), std::nullopt},
    {"ShrunkGivesTheNewBytes", Bytes(12, 0xAA), Bytes(8, 0xBB), Bytes(8, 0xBB)},
    {"SameLengthGivesTheNewBytes", Bytes(8, 0xAA), Bytes(8, 0xBB), Bytes(8, 0xBB)},
};

class ValueRewrittenDuringReadTest : public SettingsStoreTest,
                                     public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(ValueRewrittenDuringReadTest, ReadsOnlyWhatFitsTheBuffer) {
    const RewriteCase& c = GetParam();
    StoreValue(kPositionValueName, kRegNone, c.before);
    ObservedRegistry store;
    // StoreValue writes through its own key on the default store, so the rewrite neither sets off
    // this hook again nor changes the counters here.
    store.afterLengthQuery = [&c] { StoreValue(kPositionValueName, kRegNone, c.after); };
    CSettingsKey key(kSettingsKeyName, store);
    const std::optional<RegistryValue> value = key.ReadValue(kPositionValueName);
    // Once both sides agree, a present value means that c.read holds one too, so it can be
    // dereferenced below.
    ASSERT_EQ(value.has_value(), c.read.has_value());
    if (value) {
        EXPECT_EQ(value->type, kRegNone);
        EXPECT_EQ(value->bytes, *c.read);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueRewrittenDuringReadTest, ::testing::ValuesIn(kRewriteCases),
                         CaseName<RewriteCase>);

}  // namespace
}  // namespace lockvane
