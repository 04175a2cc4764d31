#include "output/point_distance_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "fs/fs.h"

namespace dova::boardcore {

namespace {

// Longest line the table file has, terminator included; a longer one is
// read as several lines.
constexpr size_t max_line_bytes = 1019;
constexpr int32_t table_lines = 5;
// Thinning needs a real outline left.
constexpr size_t min_thinned_points = 4;

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips leading white space and a '+' sign the way the C conversions do;
// what follows is the number's text (a '-' stays for from_chars).
std::string_view number_text(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_c_space(s[i])) ++i;
    if (i < s.size() && s[i] == '+' && (i + 1 >= s.size() || s[i + 1] != '-')) ++i;
    return s.substr(i);
}

// The leading decimal number of the line, 0 when there is none.
double leading_double(std::string_view line) {
    const std::string_view t = number_text(line);
    double v = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large a magnitude reads as infinite, too small as zero.
        const bool negative = !t.empty() && t.front() == '-';
        const size_t e = t.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-';
        if (tiny) return 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (r.ec != std::errc()) return 0.0;
    return v;
}

// The leading integer of the line, 0 when there is none, saturated to int32.
int32_t leading_int(std::string_view line) {
    const std::string_view t = number_text(line);
    int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return !t.empty() && t.front() == '-' ? std::numeric_limits<int32_t>::min()
                                              : std::numeric_limits<int32_t>::max();
    if (r.ec != std::errc()) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

double distance_from_mm(double mm) {
    if (std::isnan(mm)) mm = 0.0;
    return std::max(std::min(mm, max_point_distance_mm) * mm_to_in, min_point_distance_in);
}

double squared_distance(geo_point a, geo_point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

point_distance_table parse_point_distance_table(std::string_view bytes) {
    point_distance_table table;
    for (int32_t line_no = 0; line_no < table_lines && !bytes.empty(); ++line_no) {
        const size_t end = std::min(bytes.find('\n'), max_line_bytes - 1);
        const size_t taken = std::min(end + 1, bytes.size());
        const std::string_view line = bytes.substr(0, taken);
        bytes.remove_prefix(taken);
        if (line_no < static_cast<int32_t>(table.distances.size())) {
            table.distances[static_cast<size_t>(line_no)] = distance_from_mm(leading_double(line));
        } else {
            const int32_t n = leading_int(line);
            if (n >= min_max_points) table.max_points = n;
        }
    }
    return table;
}

const point_distance_table& process_point_distance_table() {
    static std::once_flag loaded;
    static point_distance_table table;
    std::call_once(loaded, [] {
        // Only the first lines count; a huge file costs no more than they do.
        const auto bytes = dova::platform::read_file_start(
            dova::platform::user_files_folder() / point_distance_file_name, table_lines * max_line_bytes);
        if (bytes) table = parse_point_distance_table(*bytes);
    });
    return table;
}

std::vector<geo_point> keep_points_apart(std::span<const geo_point> points, double distance) {
    const size_t n = points.size();
    if (n < 2) return {points.begin(), points.end()};
    const double d2 = distance * distance;
    std::vector<geo_point> kept;
    kept.reserve(n);
    kept.push_back(points[0]);
    for (size_t i = 1; i + 1 < n; ++i)
        if (squared_distance(points[i], kept.back()) > d2 || squared_distance(points[i], points[i + 1]) > d2)
            kept.push_back(points[i]);
    const geo_point last = points[n - 1];
    if (squared_distance(last, kept.back()) > d2 || squared_distance(last, points[0]) > d2) kept.push_back(last);
    return kept;
}

void thin_points_by_distance(std::vector<geo_point>& points, const point_distance_table& table) {
    const size_t max_points = static_cast<size_t>(std::max(table.max_points, 0));
    std::optional<std::vector<geo_point>> too_many;
    for (const double distance : table.distances) {
        std::vector<geo_point> kept = keep_points_apart(points, distance);
        if (kept.size() < min_thinned_points) continue;
        if (kept.size() <= max_points) {
            points = std::move(kept);
            return;
        }
        too_many = std::move(kept);
    }
    if (too_many) points = std::move(*too_many);
}

void thin_points_by_distance(std::vector<geo_point>& points) {
    thin_points_by_distance(points, process_point_distance_table());
}

}  // namespace dova::boardcore
