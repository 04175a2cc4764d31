/*
 * Exercises Base64Encode and Base64Decode with fixed vectors, round trips, line breaks, missing
 * padding and malformed text. The decoder adds the number of decoded bytes to a counter owned by
 * the caller, so the tests check that counter along with the result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "services/base64.h"

namespace {

TEST(Base64, RfcVectorsBothWays) {
    struct row { std::string bytes; std::string text; };
    const row rows[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.bytes);
        EXPECT_EQ(Base64Encode(r.bytes), r.text);
        std::size_t counter = 0;
        EXPECT_EQ(Base64Decode(r.text, counter), r.bytes);
        EXPECT_EQ(counter, r.bytes.size());
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(255 - i);
    // The lengths are 0, 37, 74 and so on up to 222. As 37 leaves 1 when divided by 3, they run
    // through full groups and both kinds of padded last group.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        std::size_t counter = 0;
        EXPECT_EQ(Base64Decode(Base64Encode(bytes.substr(0, length)), counter), bytes.substr(0, length));
    }
}

TEST(Base64, LineBreaksAreSkipped) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(76);
    std::string bytes;
    for (int i = 0; i < 500; ++i) bytes += static_cast<char>(random());
    const std::string text = Base64Encode(bytes);
    for (const std::string line_end : {"\r\n", "\n"}) {
        std::string broken;
        // 500 bytes encode to 668 characters: eight lines of 76 and one of 60. The last line gets
        // a break too, so the text ends in one.
        for (std::size_t at = 0; at < text.size(); at += 76) broken += text.substr(at, 76) + line_end;
        std::size_t counter = 0;
        EXPECT_EQ(Base64Decode(broken, counter), bytes);
        EXPECT_EQ(counter, bytes.size());
    }
}

TEST(Base64, UnpaddedLastGroupsDecodeAsIfPadded) {
    std::size_t counter = 0;
    EXPECT_EQ(Base64Decode("Zm9vYg", counter), "foob");
    EXPECT_EQ(Base64Decode("Zm9vYmE", counter), "fooba");
    // One counter served both calls: 4 bytes and then 5.
    EXPECT_EQ(counter, 9u);
}

TEST(Base64, MalformedTextFailsAndLeavesTheCounter) {
    const char* texts[] = {"Zm9v!", "Zm9vY", "Zm=v", "=Zm9", "Zg=", "Z===", "====", "Zm9v Zg=="};
    for (const std::string text : texts) {
        SCOPED_TRACE(text);
        // Starts at 7 so that a reset to zero would show. "Zm9v!" begins with a good group, so
        // adding its 3 bytes before the failure would show as well.
        std::size_t counter = 7;
        EXPECT_EQ(Base64Decode(text, counter), std::nullopt);
        EXPECT_EQ(counter, 7u);
    }
    std::size_t counter = 0;
    // The explicit length carries the zero byte into the string; without it the text would end at
    // "Zm9", an unpadded group.
    EXPECT_EQ(Base64Decode(std::string("Zm9\0v", 5), counter), std::nullopt);
}

TEST(Base64, CounterAddsAcrossCalls) {
    std::size_t counter = 10;
    EXPECT_TRUE(Base64Decode("Zm9v", counter));
    EXPECT_TRUE(Base64Decode("Zg==", counter));
    // 10 to start with, then 3 bytes and 1 byte.
    EXPECT_EQ(counter, 14u);
}

}  // namespace
