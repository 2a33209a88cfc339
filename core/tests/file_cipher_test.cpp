/*
 * Checks the password cipher against in-memory streams: what it writes, what it refuses and what
 * it then leaves untouched. Transform needs a password and a pair of present, open streams before
 * it reads or writes. The streams come through AttachStreams or the constructor, and the password
 * stays held from one pair to the next. Checks on content compare the bytes written with
 * ExpectedTransform, while the refusal checks count reads and writes on the streams.
 */
#include "core/file_cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/memory_streams.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

using testing::Bytes;
using testing::ExpectedTransform;
using testing::MemoryInput;
using testing::MemoryOutput;
using testing::PatternBytes;

// One file through a cipher that already holds its password.
Bytes TransformWith(CFileCipher& cipher, const Bytes& data) {
    // These streams end with this call while the cipher lives on, so new ones must be attached
    // before its next Transform.
    MemoryInput input(data);
    MemoryOutput output;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function returning Bytes.
    EXPECT_TRUE(cipher.AttachStreams(&input, &output));
    EXPECT_TRUE(cipher.Transform());
    return output.written;
}

// The same call encrypts and decrypts, since XOR with the same key byte twice gives the first byte
// back.
Bytes TransformAll(const std::string& password, const Bytes& data) {
    CFileCipher cipher;
    EXPECT_TRUE(cipher.SetPassword(password.c_str()));
    return TransformWith(cipher, data);
}

// Sizes around the block the cipher reads at once, where a carried key
// position would go wrong.
constexpr std::size_t kBlock = kTransformBlockSize;
// Size 0 must still make Transform return true. With a password of 7 bytes, position 4096 falls on
// key index 1 (585 * 7 + 1), so a key wrongly restarted there would show.
const std::size_t kSizes[] = {
    0, 1, 5, 7, 4095, 4096, 4097, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 12345};

struct PasswordCase {
    const char* name;
    const char* password;
};
// The bytes of "HighBytes" above 0x7f are negative where char is signed. Its '!' also ends the hex
// escape, which would otherwise take in any hex digit that followed.
const PasswordCase kPasswords[] = {
    {"Six", "secret"},
    {"Seven", "Secret7"},
    {"Sixteen", "0123456789abcdef"},
    {"Short", "ab"},
    {"HighBytes", "\xe4\xf6\xfc!x"},
    {"SixtyFour", "The quick brown fox jumps over the lazy dog, twice: 0123456789!!"},
};

class CipherByPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(CipherByPassword, EachByteIsXoredWithTheKeyAtItsPositionAndTheRoundTripRestoresIt) {
    const std::string password = GetParam().password;
    for (const std::size_t size : kSizes) {
        const Bytes plain = PatternBytes(size);
        const Bytes cipherText = TransformAll(password, plain);
        // The round trip alone would also pass for a cipher that changed nothing, so the output is
        // compared first.
        EXPECT_EQ(cipherText, ExpectedTransform(plain, password)) << "size " << size;
        EXPECT_EQ(TransformAll(password, cipherText), plain) << "size " << size;
    }
}

// Holds when a key byte is the XOR of a password byte and its mirror from the other end: "ab" and
// "ba" both give 0x61 ^ 0x62 = 0x03 at each position.
TEST_P(CipherByPassword, ThePasswordReversedGivesTheSameOutput) {
    const std::string password = GetParam().password;
    const Bytes plain = PatternBytes(5000);
    EXPECT_EQ(TransformAll(std::string(password.rbegin(), password.rend()), plain),
              TransformAll(password, plain));
}

TEST_P(CipherByPassword, EveryFileStartsAtTheFirstKeyByte) {
    CFileCipher cipher;
    ASSERT_TRUE(cipher.SetPassword(GetParam().password));
    const Bytes plain = PatternBytes(1001);  // not a multiple of any length above
    Bytes outputs[2];
    for (Bytes& result : outputs) {
        result = TransformWith(cipher, plain);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

INSTANTIATE_TEST_SUITE_P(Passwords, CipherByPassword, ::testing::ValuesIn(kPasswords),
                         CaseName<PasswordCase>);

TEST(CFileCipher, OddLengthPasswordPassesTheMiddlePositionUnchangedAndChangesTheRest) {
    const std::string password = "abcdefg";  // middle byte 'd', no other pair equal
    const Bytes plain = PatternBytes(700);
    const Bytes out = TransformAll(password, plain);
    for (std::size_t j = 0; j < plain.size(); ++j) {
        // Index 3 is its own mirror in seven bytes, and a byte XORed with itself is 0, so
        // positions 3, 10, 17 and so on pass through. At index 0, 'a' ^ 'g' is 0x06, which changes
        // any byte.
        if (j % 7 == 3) {
            EXPECT_EQ(out[j], plain[j]) << j;
        } else {
            EXPECT_NE(out[j], plain[j]) << j;
        }
    }
}

TEST(CFileCipher, PasswordThatReadsTheSameBackwardsLeavesTheDataUnchanged) {
    const Bytes plain = PatternBytes(9000);
    for (const char* password : {"x", "111111", "abccba", "abcba"}) {
        EXPECT_EQ(TransformAll(password, plain), plain) << password;
    }
}

TEST(CFileCipher, SetPasswordRefusesNullAndEmptyAndKeepsThePasswordHeld) {
    CFileCipher cipher;
    EXPECT_FALSE(cipher.SetPassword(nullptr));
    EXPECT_FALSE(cipher.SetPassword(""));
    MemoryInput unused(Bytes{1});
    MemoryOutput unusedOut;
    ASSERT_TRUE(cipher.AttachStreams(&unused, &unusedOut));
    EXPECT_FALSE(cipher.Transform()) << "no password may be held yet";

    ASSERT_TRUE(cipher.SetPassword("first!"));
    // Refusals are repeated now that a password is held, since a setter that cleared the old one
    // before checking would pass the calls above.
    EXPECT_FALSE(cipher.SetPassword(""));
    EXPECT_FALSE(cipher.SetPassword(nullptr));
    const Bytes plain = PatternBytes(100);
    EXPECT_EQ(TransformWith(cipher, plain), ExpectedTransform(plain, "first!"));
}

TEST(CFileCipher, SetPasswordReplacesTheCopyHeld) {
    CFileCipher cipher;
    ASSERT_TRUE(cipher.SetPassword("first!"));
    std::string second = "second";
    ASSERT_TRUE(cipher.SetPassword(second.c_str()));
    // Same length as before, so the text is overwritten within the string's capacity. A cipher
    // that kept only the pointer would now see "xxxxxx", whose mirrored bytes cancel out, and
    // leave the data unchanged.
    second.assign("xxxxxx");  // the cipher must hold its own copy
    const Bytes plain = PatternBytes(100);
    EXPECT_EQ(TransformWith(cipher, plain), ExpectedTransform(plain, "second"));
}

struct AttachCase {
    const char* name;
    bool inputPresent, inputOpen, outputPresent, outputOpen;
};
// Each row has at least one end missing or closed. A missing end is passed as null, so its open
// flag has no effect.
const AttachCase kRefusedPairs[] = {
    {"NoInput", false, true, true, true},         {"NoOutput", true, true, false, true},
    {"NeitherPresent", false, true, false, true}, {"InputClosed", true, false, true, true},
    {"OutputClosed", true, true, true, false},    {"BothClosed", true, false, true, false},
};

class RefusedPair : public ::testing::TestWithParam<AttachCase> {};

TEST_P(RefusedPair, AttachStreamsRefusesAndTheStreamsAttachedBeforeStay) {
    const AttachCase& c = GetParam();
    CFileCipher cipher;
    ASSERT_TRUE(cipher.SetPassword("secret"));
    const Bytes plain = PatternBytes(50);
    MemoryInput kept(plain);
    MemoryOutput keptOut;
    ASSERT_TRUE(cipher.AttachStreams(&kept, &keptOut));

    // In rows such as "NoInput" the other end is usable, so a cipher that took over just that half
    // would fail the checks below.
    MemoryInput input(Bytes{1, 2}, c.inputOpen);
    MemoryOutput output(c.outputOpen);
    EXPECT_FALSE(cipher.AttachStreams(c.inputPresent ? &input : nullptr,
                                      c.outputPresent ? &output : nullptr));
    ASSERT_TRUE(cipher.Transform());
    EXPECT_EQ(keptOut.written, ExpectedTransform(plain, "secret"));
    EXPECT_EQ(input.reads, 0);
    EXPECT_EQ(output.writes, 0);
}

TEST_P(RefusedPair, TransformOnStreamsGivenAtConstructionRefusesAndTouchesNothing) {
    const AttachCase& c = GetParam();
    MemoryInput input(Bytes{1, 2}, c.inputOpen);
    MemoryOutput output(c.outputOpen);
    CFileCipher cipher(c.inputPresent ? &input : nullptr, c.outputPresent ? &output : nullptr);
    // Without a password Transform would refuse for that reason alone, and the bad streams would
    // go untested.
    ASSERT_TRUE(cipher.SetPassword("secret"));
    EXPECT_FALSE(cipher.Transform());
    EXPECT_EQ(input.reads, 0);
    EXPECT_EQ(output.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RefusedPair, ::testing::ValuesIn(kRefusedPairs),
                         CaseName<AttachCase>);

TEST(CFileCipher, TransformWithoutPasswordReadsAndWritesNothing) {
    MemoryInput input(Bytes{1, 2, 3});
    MemoryOutput output;
    CFileCipher cipher(&input, &output);
    EXPECT_FALSE(cipher.Transform());
    EXPECT_EQ(input.reads, 0);
    EXPECT_EQ(output.writes, 0);
}

TEST(CFileCipher, StopsReadingOnceTheOutputRefusesAWrite) {
    CFileCipher cipher;
    ASSERT_TRUE(cipher.SetPassword("secret"));
    const Bytes plain = PatternBytes(3 * kBlock);
    MemoryInput input(plain);
    MemoryOutput output;
    output.AcceptOnly(1000);
    ASSERT_TRUE(cipher.AttachStreams(&input, &output));
    // True here does not mean that everything was written: a caller has to ask the output whether
    // it failed.
    EXPECT_TRUE(cipher.Transform());
    EXPECT_TRUE(output.Failed());
    EXPECT_EQ(output.writes, 1);
    EXPECT_EQ(input.reads, 1);
    const Bytes expected = ExpectedTransform(plain, "secret");
    EXPECT_EQ(output.written, Bytes(expected.begin(), expected.begin() + 1000));
}

}  // namespace
}  // namespace lockvane
