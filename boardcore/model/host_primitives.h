#pragma once

#include <cstdint>

#include "common/host_primitive.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Shapes to and from the host's host_primitive records.
//
// Records that boardcore hands out live in one of two process-wide buffer
// sets (records, and the point and vertex arrays they point to): one for
// export_primitives, one for shapes_subtract_from_first. A set is emptied
// only by its free call, so every pointer handed out stays valid until
// then. Records passed in are only read; their arrays stay the host's.
// Used from the thread that drives the document.

// An exported polygon drops a point closer than this to the last kept
// one, and its last point when that lies this close to the first [in].
inline constexpr double export_duplicate_point_in = 1e-6;
// Subtraction results of this area or less are slivers of the cut, not
// openings, and are dropped [sq in].
inline constexpr double subtract_sliver_area = 1.6e-7;

// Converts the outline through polycalc into records. Mode 0 frees the
// export buffers and returns 0; mode 2 frees them, then converts; any
// other mode converts and appends. After a conversion: 0 with out
// unchanged when the buffers hold no record, else out = the first record
// and the number of records held (earlier appended ones included). Every
// record carries tag 0; an object polycalc gives that no record kind
// describes becomes a record of kind 0.
int32_t export_primitives(const Tbase_shapeEx& outline, host_primitive*& out, int32_t mode);

// The first record minus all the later ones, as records of tag -1 in the
// subtraction buffers. A null records pointer frees those buffers and
// returns 0. 0 with out unchanged when no later record gives any geometry
// (a single record included) or polycalc cannot compute it; otherwise out
// = the first record and the number of records held. Records of a kind
// that is not 1 to 5, or not usable (host_record_usable), are left out.
int32_t shapes_subtract_from_first(const host_primitive* records, int32_t count, host_primitive*& out);

// Whether the record can become a shape of the kind (1 round, 2 rectangle,
// 3 round-ended line, 4 polygon, 5 arc polygon): every value it reads is
// finite and, for 4 and 5, the array is given with a count of at least 1.
// False for any other kind.
bool host_record_usable(const host_primitive& record, int32_t kind);
// The shape of the record read as the kind; false (out untouched) when
// host_record_usable refuses it.
bool host_record_to_shape(const host_primitive& record, int32_t kind, shape_value& out);

}  // namespace dova::boardcore
