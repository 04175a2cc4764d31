/*
 * Checks how gerber_lexer splits a stream into word and extended commands, which line it gives
 * each of them and which status ends the stream. The lexer, driven by lex, and a slow second
 * reading, plain_lex, fill the same record, so their results compare field by field. Handwritten
 * rows fix the rules, and random streams then hold the two readings against each other. A change
 * to the rules therefore has to be made in both.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gerber_lexer.h"

namespace {

using dova::gerber::gerber_command;
using dova::gerber::gerber_lexer;
using dova::gerber::lex_status;

// texts and lines run in parallel, one entry per command. last starts as end, which plain_lex
// relies on when it returns without setting it.
struct lexed {
    std::vector<std::string> texts;  // "W:" word, "E:" extended
    std::vector<int> lines;
    lex_status last = lex_status::end;
};

// The loop's condition stores each status before testing it, so last keeps the one that stopped
// the reading. The text is copied out because the next call fills the same command again.
lexed lex(std::string_view in) {
    lexed r;
    gerber_lexer lx(in);
    gerber_command c;
    while ((r.last = lx.next(c)) == lex_status::command) {
        r.texts.push_back((c.type == gerber_command::kind::word ? "W:" : "E:") + std::string(c.text));
        r.lines.push_back(c.line);
    }
    return r;
}

TEST(GerberLexer, SplitsCommandsAndKeepsTheirLines) {
    struct row {
        const char* name;
        const char* input;
        std::vector<std::string> texts;
        std::vector<int> lines;
        lex_status last;
    } rows[] = {
        {"words and extended", "%FSLAX24Y24*%\r\nX1Y2D01*\nD03*", {"E:FSLAX24Y24*", "W:X1Y2D01", "W:D03"}, {1, 2, 3},
         lex_status::end},
        {"line breaks inside commands vanish", "%AMOC8*\n5,1,8*\n%X1\nY2D01*",
         {"E:AMOC8*5,1,8*", "W:X1Y2D01"}, {1, 3}, lex_status::end},
        {"percent inside a comment word", "G04 50% done*D10*", {"W:G04 50% done", "W:D10"}, {1, 1}, lex_status::end},
        {"last word without its star", "D10*M02", {"W:D10", "W:M02"}, {1, 1}, lex_status::end},
        {"unclosed extended command", "D10*%FSLAX24", {"W:D10"}, {1}, lex_status::truncated},
        {"empty input", "", {}, {}, lex_status::end},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const lexed l = lex(r.input);
        EXPECT_EQ(l.texts, r.texts);
        EXPECT_EQ(l.lines, r.lines);
        EXPECT_EQ(l.last, r.last);
    }
}

// The lexer steps over words many bytes at a time: against a plain
// byte-by-byte reading of the same rules, over random streams where stars,
// line ends and blanks fall at every offset of those steps.
lexed plain_lex(std::string_view in) {
    lexed r;
    std::size_t p = 0;
    int line = 1;
    // Counts line feeds while dropping them, so it must run after the command's own line is
    // stored. Other blanks stay in the text.
    const auto strip = [&](std::string_view body) {
        std::string t;
        for (char c : body) {
            if (c == '\n') ++line;
            if (c != '\n' && c != '\r') t += c;
        }
        return t;
    };
    for (;;) {
        while (p < in.size() && std::string_view(" \t\n\r\f\v").find(in[p]) != std::string_view::npos) {
            if (in[p] == '\n') ++line;
            ++p;
        }
        if (p >= in.size()) return r;
        r.lines.push_back(line);
        // A percent sign opens an extended command only as its first byte; within a word the
        // search looks for the star alone.
        const bool extended = in[p] == '%';
        std::size_t end = extended ? in.find('%', p + 1) : in.find('*', p);
        if (extended && end == std::string_view::npos) {
            // The line was stored before the closing percent was looked for, so it is taken back
            // to keep both lists equally long.
            r.lines.pop_back();
            r.last = lex_status::truncated;
            return r;
        }
        if (end == std::string_view::npos) end = in.size();
        const std::size_t from = extended ? p + 1 : p;
        r.texts.push_back((extended ? "E:" : "W:") + strip(in.substr(from, end - from)));
        // A last word without its star has end at the size, and end + 1 would lie past it: for
        // "D10*M02" 8 becomes 7.
        p = std::min(end + 1, in.size());
    }
}

TEST(GerberLexer, WordStepsMatchAPlainReading) {
    std::mt19937 random(89);
    // The order matters: three picks in four take only the first twelve characters, which never
    // end or break a word.
    const std::string alphabet = "XY0123456789D*\n\r \t%\f\v";
    for (int round = 0; round < 20000; ++round) {
        std::string in;
        const int size = static_cast<int>(random() % 40);
        for (int k = 0; k < size; ++k) {
            // Mostly word bytes, so that words reach past eight bytes.
            const std::size_t pick = random() % 4 == 0 ? random() % alphabet.size() : random() % 12;
            in += alphabet[pick];
        }
        // Prints control characters as escapes, so a failing stream can be copied into a row
        // above.
        SCOPED_TRACE(::testing::PrintToString(in));
        const lexed a = lex(in), b = plain_lex(in);
        ASSERT_EQ(a.texts, b.texts);
        ASSERT_EQ(a.lines, b.lines);
        ASSERT_EQ(a.last, b.last);
    }
}

}  // namespace
