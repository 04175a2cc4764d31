#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The header and per-layer texts the laser-job export writes into the
// machine file, kept in "lmd_config.ini" where user files go:
//
//   [HEADER]        Generatedby (default "DOVA V1.0"), SN, User,
//                   Organization, Location
//   [lmdoutlay1..5] laytype, string1, string2, string3, string5, string6,
//                   string7, string8 (there is no string4)
//
// Reading stores every missing key with its default, so the first read
// leaves a complete file for the user to fill in.

inline constexpr char lmd_config_file_name[] = "lmd_config.ini";
inline constexpr std::size_t lmd_text_count = 48;
inline constexpr int lmd_layer_sections = 5;

// The 48 texts (code page 936): 0 to 4 the header keys, 5 to 7 empty, then
// eight per layer section k at 8k to 8k + 7; and a table of pointers to them.
struct lmd_config_texts {
    std::vector<std::string> texts;
    std::array<const char*, lmd_text_count> pointers{};
};

// Reads the file into texts and returns its pointer table, valid until texts
// is read again or goes.
const char* const* ReadLmdConfig(const std::filesystem::path& file, lmd_config_texts& texts);

// The program's own, over the user-files folder, for the laser-job export.
const char* const* ReadLmdConfig();
