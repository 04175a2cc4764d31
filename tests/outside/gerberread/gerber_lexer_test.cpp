#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber_lexer.h"

namespace {

using dova::gerber::gerber_command;
using dova::gerber::gerber_lexer;
using dova::gerber::lex_status;

struct lexed {
    std::vector<std::string> texts;  // "W:" word, "E:" extended
    std::vector<int> lines;
    lex_status last = lex_status::end;
};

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

}  // namespace
