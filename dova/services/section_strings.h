#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The main program's own sections of the project file are written and read
// through these fwrite- and fread-like functions, which the project-section
// writer and reader store before they call the string functions below. The
// stream is theirs; it is passed through untouched.
using section_write_fn = std::size_t (*)(const void* buffer, std::size_t size, std::size_t count,
                                         void* stream);
using section_read_fn = std::size_t (*)(void* buffer, std::size_t size, std::size_t count,
                                        void* stream);
extern section_write_fn SectionWriteCallback;
extern section_read_fn SectionReadCallback;

// A section string: a little-endian int32 byte count, then that many bytes
// of code page 936 text without a terminator.
//
// Writes the text's record; false when no writer is stored or it wrote less.
bool WriteGbkString(std::u16string_view text, void* stream);

// Reads one record's bytes, up to its first zero byte, into bytes. A count
// of 0 or less is an empty record that keeps bytes as they were. False
// (bytes untouched) when no reader is stored, the record is cut short or its
// count is beyond any text the program writes. The bytes arrive in pieces,
// so a damaged count costs no more memory than the record really holds.
bool ReadGbkBytes(std::string& bytes, void* stream);

// Reads one record into text. A count of 0 or less is an empty record that
// keeps text as it was. False (text untouched) when no reader is stored, the
// record is cut short or its count is beyond any text the program writes.
bool ReadGbkString(std::u16string& text, void* stream);
