/*
 * Runs a Python script on a text file and returns its captured output split into lines, and
 * renders UTF-16 strings in the same printed form, so that expected texts can be compared with
 * those lines.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process/process.h"

// Runs the independent reader and writer of the text files (text_files.py)
// and gives its output lines.
inline std::vector<std::string> run_text_files_tool(const std::string& mode, const std::filesystem::path& path,
                                                    bool* ok = nullptr) {
    dova::platform::process_options options;
    options.capture_output = true;
    const auto run = dova::platform::run_program("/usr/bin/python3", {TEXT_FILES_SCRIPT, mode, path.string()}, options);
    // False both when the program did not start and when it exited nonzero; whatever output was
    // captured is still split and returned.
    if (ok != nullptr) *ok = run.started && run.exit_code == 0;
    std::vector<std::string> lines;
    std::string line;
    for (char c : run.output) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // Keeps a last line without a newline; "a\n\nb" gives "a", "" and "b", while a final newline
    // adds no empty entry.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A text as the tool prints it: UTF-8, CR and LF as \r and \n.
inline std::string tool_text(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Joins a surrogate pair, the increment consuming its second unit: D83D DE00 becomes
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        // Escaped breaks keep a text on one output line.
        if (c == u'\r') out += "\\r";
        else if (c == u'\n') out += "\\n";
        else if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            // Two bytes: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
