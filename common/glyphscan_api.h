#pragma once

#include <cstdint>

// The flat entries of glyphscan, the reader of one stroke character from
// the small pictures the character search writes.

extern "C" {
// Kept for callers that bind it; does nothing and answers 0.
int32_t _glyphscanass() noexcept;
// Reads the picture file at path (code page 936) and answers a text whose
// first byte is the character it shows ('A' to 'Z', '0' to '9'), or 0 when
// the file is no readable picture or no character is sure enough. The text
// lives in one buffer of the library until the next call.
const char* _glyphscanassfile(const char* path) noexcept;
}
