/*
 * Checks the wildcard matcher and the scoring of file names against alias patterns. The matcher is
 * compared with a short recursive reference, first on hand-written rows that both must satisfy,
 * then on random pairs, and is finally given patterns that would stall plain recursion. The
 * scoring tests go from one pattern to a whole comma-separated list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/wildcard_match.h"

namespace {

// The matching rule as plainly stated, recursion and all (exponential on
// many stars, fine for short texts).
bool reference_match(const char* p, const char* t) {
    // The loop stops as soon as either side ends, which gives the star its odd rule: it may match
    // nothing while text remains, so "A*B" matches "AB", but a star left over at the end of the
    // text fails, so "GT*" does not match "GT".
    while (*p && *t) {
        if (*p == '?') {
            ++p;
            ++t;
        } else if (*p == '*') {
            // The star takes no character, takes one and is done, or takes one and stays for more.
            return reference_match(p + 1, t) || reference_match(p + 1, t + 1) || reference_match(p, t + 1);
        } else if (*p == *t) {
            ++p;
            ++t;
        } else {
            return false;
        }
    }
    return !*p && !*t;
}

TEST(WildcardMatch, Cases) {
    struct row { const char* pattern; const char* text; bool match; };
    const row rows[] = {
        {"GT*", "GT", false},  {"GT*", "GTX", true},  {"A*B", "AB", true},   {"A*B", "AXYB", true},
        {"*", "", false},      {"", "", true},        {"", "A", false},      {"?", "", false},
        {"G?L", "GTL", true},  {"G?L", "GL", false},  {"gtl", "GTL", false}, {"**", "A", true},
        {"A**", "A", false},   {"*A", "A", true},     {"*A", "BA", true},    {"*A", "AB", false},
    };
    // The reference is held to the same answers, so that the random test below compares against a
    // rule that is itself checked.
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.pattern) + " / " + r.text);
        EXPECT_EQ(WildcardMatch(r.pattern, r.text), r.match);
        EXPECT_EQ(reference_match(r.pattern, r.text), r.match);
    }
}

TEST(WildcardMatch, AgreesWithTheRecursiveRule) {
    // A fixed seed makes a failing pair come back on the next run.
    std::mt19937 random(48);
    const char alphabet[] = {'A', 'B', '?', '*'};
    // Ten characters at most keep the exponential reference quick.
    std::uniform_int_distribution<int> length(0, 10);
    std::uniform_int_distribution<int> pick(0, 3);
    const auto make = [&](bool text) {
        std::string s(static_cast<std::size_t>(length(random)), ' ');
        // The remainder by 2 leaves only A and B, the remainder by 4 the whole alphabet.
        for (char& c : s) c = alphabet[pick(random) % (text ? 2 : 4)];
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        // Texts mostly over {A, B}; every tenth also holds '?' and '*' literally.
        const std::string pattern = make(false);
        const std::string text = make(i % 10 != 0);
        // A failure prints the pair in the form of a row, ready to be pasted into the table of the
        // Cases test.
        ASSERT_EQ(WildcardMatch(pattern, text), reference_match(pattern.c_str(), text.c_str()))
            << "{\"" << pattern << "\", \"" << text << "\", " << reference_match(pattern.c_str(), text.c_str())
            << "},";
    }
}

TEST(WildcardMatch, ManyStarsStayFast) {
    const std::string pattern(40, '*');
    // The missing Z makes the match fail, so a backtracking matcher would try every way to share
    // 200 characters among 40 stars. No time is measured; slowness would show as a test that does
    // not end.
    EXPECT_FALSE(WildcardMatch(pattern + "Z", std::string(200, 'A')));
    EXPECT_TRUE(WildcardMatch(pattern, std::string(200, 'A')));
}

TEST(ScoreAliasPattern, Cases) {
    struct row { const char* name; const char* pattern; int score; };
    // A pattern filling the whole part before or after the dot scores 3, as GTL does in "TOP.GTL".
    // One set off by a separator scores 2, as in "PCB-GTL.art". A leading 1 is accepted before the
    // dot but a leading 0 is not. Unlike in WildcardMatch, case does not matter.
    const row rows[] = {
        {"TOP.GTL", "GTL", 3},   {"TOP.GTL", "TOP", 3},   {"PCB-GTL.art", "GTL", 2}, {"1GTL.gbr", "GTL", 2},
        {"0GTL.gbr", "GTL", 0},  {"GTL1.gbr", "GTL", 0},  {"x.1GTL", "GTL", 0},      {"x.GTL1", "GTL", 0},
        {"x.-GTL", "GTL", 2},    {"ABGTL_GTL.gbr", "GTL", 0}, {".gtl", "GTL", 2},    {"gto.pho", "GTO", 3},
        {"GTO.PHO", "GTO", 3},   {"gto.pho", "gto", 3},   {"GT.x", "GT*", 0},        {"GTX.x", "GT*", 3},
        {"a.b", "", 0},          {"AB", "ABC", 0},        {"AB", "AB**", 0},     {"ABX", "AB**", 3},
        {"GTL", "GTL", 3},       {"x.gtl.bak", "GTL", 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " / " + r.pattern);
        EXPECT_EQ(ScoreAliasPattern(r.name, r.pattern), r.score);
    }
}

TEST(ScoreAliasList, BestPatternOfTheRow) {
    struct row { const char* name; int n; int score; };
    const row rows[] = {
        {"TOP.GTL", 9, 3}, {"PCB-GTL.art", 9, 2}, {"board.txt", 7, 3}, {"board.zip", 7, 0},
        {"PCB-GTL.art", 11, 0},  // board material has no patterns
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ScoreAliasList(r.name, builtin_layer_type(r.n)), r.score);
    }
    LayerTypeEntry empty_patterns;
    // Stray commas produce empty patterns, which score 0 and must not stop the search before GTL.
    empty_patterns.alias_list = ",,GTL,";
    EXPECT_EQ(ScoreAliasList("TOP.GTL", empty_patterns), 3);
    empty_patterns.alias_list = ",,";
    EXPECT_EQ(ScoreAliasList("TOP.GTL", empty_patterns), 0);
    // Lists of any length.
    LayerTypeEntry long_list;
    // The 2000 misses add up to 16890 characters, so a list cut at some fixed length would lose
    // the GTL at its end.
    for (int i = 0; i < 2000; ++i) long_list.alias_list += "NOPE" + std::to_string(i) + ",";
    long_list.alias_list += "GTL";
    EXPECT_EQ(ScoreAliasList("TOP.GTL", long_list), 3);
}

}  // namespace
