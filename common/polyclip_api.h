#pragma once

#include <cstdint>

// The flat entries of polyclip, the polygon clipper polycalc loads at run
// time, declared once for the library that defines them and for every
// caller: a definition of another type does not compile, and callers take
// their pointer types from the aliases below. Coordinates are doubles in
// micro-inches (inch times 1e6); paths are closed x, y pairs without a
// repeated last point.
namespace polyclip_api {

using clipper = void*;  // paths being collected
using result = void*;   // polygons of one operation, independent of its clippers

// Join types of offsets.
enum join : int32_t { join_square = 0, join_round = 1, join_miter = 2 };

}  // namespace polyclip_api

extern "C" {

polyclip_api::clipper _cclp_create(int32_t path_count) noexcept;
void _cclp_destroy(polyclip_api::clipper clipper) noexcept;
void _cclp_destroy_ex(polyclip_api::result result) noexcept;
// 1 when the path was taken, 0 when refused (bad index, count or coordinate).
int32_t _cclp_add(polyclip_api::clipper clipper, int32_t index, const double* points, int32_t count,
                  uint8_t hole) noexcept;
// Points of result polygon `index` (count and hole flag written), null past the end.
const double* _cclp_get(polyclip_api::result result, int32_t index, int32_t* count, int32_t* hole) noexcept;
// Union of the non-hole paths minus the union of the hole paths.
polyclip_api::result _cclp_outpol(polyclip_api::clipper clipper) noexcept;
polyclip_api::result _cclp_sub(polyclip_api::clipper a, polyclip_api::clipper b) noexcept;
// The area common to a and b (despite the name).
polyclip_api::result _cclp_xor(polyclip_api::clipper a, polyclip_api::clipper b) noexcept;
polyclip_api::result _cclp_ofset(const double* points, int32_t count, double delta, int32_t join_type) noexcept;

}  // extern "C"

namespace polyclip_api {

using create_fn = decltype(&_cclp_create);
using destroy_fn = decltype(&_cclp_destroy);
using destroy_result_fn = decltype(&_cclp_destroy_ex);
using add_fn = decltype(&_cclp_add);
using get_fn = decltype(&_cclp_get);
using union_fn = decltype(&_cclp_outpol);
using subtract_fn = decltype(&_cclp_sub);
using common_fn = decltype(&_cclp_xor);
using offset_fn = decltype(&_cclp_ofset);

}  // namespace polyclip_api
