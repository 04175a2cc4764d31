#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "odb_tokenizer.h"

namespace dova::odb {

// Block files (the matrix, fonts): named blocks in braces holding KEY=VALUE
// lines, for example
//     STEP {
//        NAME=PCB
//     }

// Shorter strings first; strings of one length by their first differing
// byte, compared as signed values. So a block's keys iterate ROW, NAME,
// TYPE, CONTEXT, ...
struct length_first_less {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct odb_block {
    std::string name;
    std::map<std::string, std::string, length_first_less> values;
};

struct odb_block_list {
    std::vector<odb_block> blocks;
    bool inside_braces = false;
    odb_line_words words;  // scratch of the current line
};

// Splits "KEY = VALUE": returns 1 when a key was found, 2 when only a
// value, 0 when neither; the line needs a '=' or both outputs stay as they
// are. Key and value lose the blanks around them.
int split_key_value(std::string_view line, std::string& key, std::string& value);

// Feeds one line to the list: a word starting with '{' enters a block and
// one starting with '}' leaves it; inside, the line is a KEY=VALUE of the
// last block (one before any block is dropped); outside, any other word
// opens a new block of that name.
void add_block_line(odb_block_list& list, std::string_view line);

// Appends an empty block and returns it.
odb_block& append_block(odb_block_list& list);
// The value of key in the block, created empty when absent.
std::string& block_value(odb_block& block, const std::string& key);

}  // namespace dova::odb
