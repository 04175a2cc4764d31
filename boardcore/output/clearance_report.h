#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// One close pair of contours as the clearance checks write it into the
// binary report "safechk.dis.pbn": 56 bytes, little-endian, no padding.
// Contour numbers count from 1 over all regions given to the check.
struct clearance_gap_record {
    int32_t tag = 0;  // the value the gap query was given; a reader skips negative ones
    int32_t first = 0;
    geo_point first_point{};  // nearest point on one of the two contours [in]
    int32_t tag2 = 0;
    int32_t second = 0;
    geo_point second_point{};
    double distance = 0.0;  // [in]; -1 for contours in contact
};
static_assert(sizeof(clearance_gap_record) == 56);
static_assert(offsetof(clearance_gap_record, first) == 4 && offsetof(clearance_gap_record, first_point) == 8);
static_assert(offsetof(clearance_gap_record, tag2) == 24 && offsetof(clearance_gap_record, second) == 28);
static_assert(offsetof(clearance_gap_record, second_point) == 32 && offsetof(clearance_gap_record, distance) == 48);

// Where the gap query's pairs go: every record is kept in memory and, when
// a file is open, written to it as well.
struct clearance_gap_sink {
    std::vector<clearance_gap_record> records;
    std::FILE* file = nullptr;  // not owned
    int32_t tag = 0;
    bool write_failed = false;
};

// The gap query's report callback: context is the address of a
// clearance_gap_sink. Always 1 (the query runs on).
int32_t clearance_record_callback(int64_t context, uint32_t first, uint32_t second, const geo_point* first_point,
                                  const geo_point* second_point, double distance);

// What a clearance check achieved.
enum class clearance_status : int32_t {
    failed = 0,              // nothing done: bad distance, polycalc missing or one of its steps failed
    done = 1,                // lines returned or contours cut, reports written
    report_not_written = 2,  // lines returned or contours cut, but the report pair could not be written
};

// Operation codes: return the separation lines, or cut the contours apart.
inline constexpr int32_t clearance_op_lines = 5106;
inline constexpr int32_t clearance_op_cut = 5107;

// Finds where contours of different regions come closer than distance [in]
// (polycalc's gap query; contours of one region are never measured against
// each other) and makes, for every such place, a separation line along the
// middle of the gap, as long as the two contours' boxes reach across it.
// regions: each region's contour list, in order. With clearance_op_lines
// every line's two end points are appended to lines; with any other code
// every contour near another is cut by bands of width distance along its
// lines and replaced, at the end of its region's list, by the pieces
// (tags as polycalc gives them); untouched contours keep their order.
// The report pair in folder is rewritten: an empty text report and one
// clearance_gap_record per pair in the order the query reports them.
// Nothing changes (failed) for a distance that is not positive and finite,
// without polycalc, or when its query or a cut fails. An empty region list
// is done at once and leaves the reports alone.
clearance_status clearance_check_report(int32_t op, double distance, std::span<Tbase_shapeEx* const> regions,
                                        std::vector<geo_point>& lines, const std::filesystem::path& folder);

}  // namespace dova::boardcore
