/*
 * Checks the key stream against a separately computed expected transform, and checks the test for
 * passwords that read the same in both directions. One KeyStream must carry its position from one
 * Apply call to the next.
 */
#include "core/key_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/tests/test_support.h"

namespace lockvane {
namespace {

using testing::Bytes;

TEST(KeyStream, PiecesOfAnySizeContinueWhereTheLastOneEnded) {
    const std::size_t kPieces[] = {1, 3, 4095, 4096, 4097, 6, 10000, 2, 8191};
    const std::string kPasswords[] = {"Secret7", "0123456789abcdef", std::string(5000, 'q') + "z"};
    for (const std::string& password : kPasswords) {
        Bytes data = testing::PatternBytes(40000);
        const Bytes expected = testing::ExpectedTransform(data, password);
        KeyStream key(reinterpret_cast<const unsigned char*>(password.data()), password.size());
        std::size_t done = 0;
        for (std::size_t i = 0; done < data.size(); ++i) {
            // The sizes add up to 30491, so 40000 bytes need a second round, whose fifth piece is
            // cut from 4097 to 1314.
            const std::size_t piece = std::min(kPieces[i % std::size(kPieces)], data.size() - done);
            key.Apply(data.data() + done, data.data() + done, piece);
            done += piece;
        }
        EXPECT_EQ(data, expected) << "password length " << password.size();
    }
}

TEST(ReadsSameBackwards, TellsTheAllZeroKeys) {
    for (const char* same : {"", "1", "111111", "abccba", "abcba", "\xe4x\xe4"}) {
        EXPECT_TRUE(ReadsSameBackwards(same)) << same;
    }
    // One unequal pair is enough: "abccbA" differs only in its outer letters, and 0xE4 and 0xE5
    // differ in a single bit.
    for (const char* differs : {"ab", "abcabc", "secret", "abccbA", "\xe4x\xe5"}) {
        EXPECT_FALSE(ReadsSameBackwards(differs)) << differs;
    }
}

}  // namespace
}  // namespace lockvane
