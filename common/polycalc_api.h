#pragma once

#include <cstdint>

#include "common/geo_types.h"

// Flat entries of polycalc as a binder sees them. Lists travel as opaque
// handles; every length is in inches.
namespace polycalc_api {

using list = void*;

// Kind codes returned by the sequential readers.
enum read_kind : int32_t {
    read_end = 0,
    read_round = 1,
    read_polygon = 2,
    read_line = 3,
    read_rect = 4,
    read_arc_polygon = 5,
    read_arc = 7,
    read_arc_polyline = 21,
};

using new_list_fn = list (*)(int64_t unused, int32_t worker_threads);
using delete_list_fn = void (*)(list);
using set_tag_fn = void (*)(list, int32_t tag);
using set_attrs_fn = void (*)(list, uint32_t attr1, uint32_t attr2);
using get_tag_fn = int32_t (*)(list);
using get_size_fn = int64_t (*)(list);
using give_name_fn = void (*)(list, const char* name);
using insert_round_fn = void (*)(list, const geo_point* centre, double diameter);
using insert_polygon_fn = void (*)(list, const geo_point* points, int32_t count);
using insert_arc_path_fn = void (*)(list, const arc_vertex* vertices, int32_t count);
using insert_arc_fn = void (*)(list, const arc_vertex* arc);
using insert_line_fn = void (*)(list, const geo_point* p1, const geo_point* p2, double width);
using insert_rect_fn = void (*)(list, double x1, double y1, double x2, double y2);
using rewind_fn = void (*)(list);
using read_fn = int32_t (*)(list, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag, void** data,
                            int32_t* count);
using read_outline_fn = int32_t (*)(list, geo_point** points, int32_t* tag);
using read_mark_fn = int64_t (*)(list, int32_t* part_ref);
using read_at_fn = int32_t (*)(int32_t index, list, geo_point* a, geo_point* b, double* va, double* vb,
                               int32_t* tag, void** data, int32_t* count);
using reset_ids_fn = int32_t (*)(list);

}  // namespace polycalc_api

// Library frame and operations.
namespace polycalc_api {

using progress_fn = int32_t (*)(uint32_t percent, uint32_t remainder, uint32_t count);
// Hands over the folder polyclip and gapraster are loaded from (copied).
using set_folder_fn = const char* (*)(const char* folder, const void* unused1, const void* unused2,
                                      const void* unused3);
using set_offset_join_fn = void (*)(int32_t join_type);
using polygons_common_fn = void (*)(const geo_point* a, int32_t na, const geo_point* b, int32_t nb, list result);
using walk_fn = void (*)(list, int64_t unused, progress_fn progress, geo_point** points, int32_t* count);

}  // namespace polycalc_api

// Separation, pad search and contact flags.
namespace polycalc_api {

// groups: one entry per object (run of consecutive shapes with equal tags).
using separate_fn = void (*)(list, uint32_t* groups, int64_t unused);
// flags: flag_count entries, indexed by shape position and by tag.
using connected_to_first_fn = void (*)(list, uint32_t* flags, int64_t flag_count);
// Null with *count 0 when nothing touches; d below -1 releases the cache.
using ids_at_disc_fn = uint32_t* (*)(list, double x, double y, double d, uint32_t* count);
using contact_flags_fn = void (*)(list first, list second, progress_fn progress);
// Unions each connected group of list on its own into dest.
using group_sides_fn = void (*)(list, list dest, int64_t unused);
using find_pads_fn = void (*)(list first, list second, list third, list fourth, list result, uint32_t pick_mode,
                              int64_t unused, progress_fn progress);

}  // namespace polycalc_api

// Gaps and distances. The queries return 1 when they ran and reported every
// pair, 0 when they could not run (bad arguments, out of memory).
namespace polycalc_api {

// (context, id1, id2, end point, end point, distance; -1 for shapes in contact).
using gap_report_fn = int32_t (*)(int64_t context, uint32_t id1, uint32_t id2, const geo_point* p1,
                                  const geo_point* p2, double distance);
using gap_max_fn = int32_t (*)(list first, list second, list third, double max_gap, int64_t context,
                               gap_report_fn report, progress_fn progress);
// flags: six words choosing the shapes copied (unmatched, several partners,
// mismatched, near miss).
using one_to_one_fn = int32_t (*)(list first, list second, list first_out, list second_out, double near_distance,
                                  double overlap_percent, double size_percent, uint32_t* flags);

}  // namespace polycalc_api
