#pragma once

// Large well-formed files made on the spot, for reading speed and for
// pinning what the readers make of them.

#include <cstddef>
#include <string>

namespace dova::test {

// A board-like Gerber file of at least `min_bytes` bytes: blocks of a
// trace with an arc, three flashes of a rectangle, a macro and an obround,
// and a region, at scattered places, then M02.
std::string board_like_gerber(std::size_t min_bytes);

}  // namespace dova::test
