/*
 * Obtains drill holes from gerbv as an independent reading of a file and pairs them with the holes
 * of another list. gerbv exports to a temporary folder, parse_drill_export turns that text into
 * positions in inches with diameters, and match_holes compares two lists within a tolerance.
 */
#include "drill_holes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "fs/fs.h"
#include "process/process.h"

namespace dova::test {

namespace {

// gerbv writes positions as integers of ten-thousandths of an inch.
constexpr double export_units_per_inch = 10000.0;

// The integer after letter in line, or false.
bool integer_after(const std::string& line, char letter, long& out) {
    // Takes the first occurrence of letter and needs digits, or a minus sign and digits, directly
    // behind it; a plus sign or a space makes it fail.
    const std::size_t p = line.find(letter);
    if (p == std::string::npos) return false;
    const char* b = line.data() + p + 1;
    const auto r = std::from_chars(b, line.data() + line.size(), out);
    return r.ec == std::errc() && r.ptr != b;
}

}  // namespace

std::vector<drill_hole> parse_drill_export(const std::string& text) {
    std::vector<drill_hole> holes;
    std::map<long, double> sizes;
    std::istringstream in(text);
    std::string line;
    double diameter = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A tool line with C stores a size and also selects the tool; one without C selects a size
        // stored earlier. T01C0.0350 followed later by T1 gives 0.035 again, since the key is the
        // number. An unknown tool sets the diameter to -1.
        if (line.size() > 1 && line[0] == 'T') {
            long tool = 0;
            if (!integer_after(line, 'T', tool)) continue;
            if (const std::size_t c = line.find('C'); c != std::string::npos)
                sizes[tool] = std::strtod(line.c_str() + c + 1, nullptr);
            const auto s = sizes.find(tool);
            diameter = s == sizes.end() ? -1 : s->second;
            continue;
        }
        // A hole needs both coordinates on its own line: X12500Y-3000 becomes (1.25, -0.3). Lines
        // with G85 describe slots and are left out.
        if (line.empty() || line[0] != 'X' || line.find("G85") != std::string::npos) continue;
        long x = 0, y = 0;
        if (!integer_after(line, 'X', x) || !integer_after(line, 'Y', y)) continue;
        holes.push_back({static_cast<double>(x) / export_units_per_inch, static_cast<double>(y) / export_units_per_inch,
                         diameter});
    }
    return holes;
}

bool gerbv_drill_holes(const std::filesystem::path& file, std::vector<drill_hole>& out, std::string* error) {
    // The folder must outlive the reading of the export below. out is assigned only on success, so
    // a failure leaves the caller's list as it was.
    const platform::temp_folder folder;
    if (!folder.ok()) {
        if (error) *error = "no temporary folder";
        return false;
    }
    const std::filesystem::path exported = folder.path() / "gerbv.drl";
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(2);
    const auto r = platform::run_program("gerbv", {"-x", "drill", "-o", exported.string(), file.string()}, options);
    const auto text = platform::read_file(exported);
    if (!r.started || r.exit_code != 0 || !text) {
        if (error) *error = r.started ? "gerbv failed: " + r.output : "gerbv not found";
        return false;
    }
    out = parse_drill_export(*text);
    return true;
}

// Pairs greedily, and each hole of theirs is used at most once, so a doubled hole in ours needs a
// double in theirs. Holes left over in theirs do not count as unmatched; they show only when the
// two sizes are compared.
hole_matching match_holes(std::span<const drill_hole> ours, std::span<const drill_hole> theirs, double tolerance) {
    hole_matching m;
    m.ours = ours.size();
    m.theirs = theirs.size();
    std::vector<drill_hole> sorted(theirs.begin(), theirs.end());
    std::sort(sorted.begin(), sorted.end(), [](const drill_hole& a, const drill_hole& b) { return a.x < b.x; });
    std::vector<bool> used(sorted.size(), false);
    for (const drill_hole& h : ours) {
        // Sorting by x limits the search to a narrow strip: for x = 1 and tolerance 0.001 it
        // starts at the first hole from 0.999 and stops after 1.001.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), h.x - tolerance,
                                   [](const drill_hole& a, double x) { return a.x < x; });
        bool found = false;
        for (; it != sorted.end() && it->x <= h.x + tolerance; ++it) {
            const std::size_t k = static_cast<std::size_t>(it - sorted.begin());
            if (used[k] || std::abs(it->y - h.y) > tolerance || std::abs(it->diameter - h.diameter) > tolerance)
                continue;
            used[k] = found = true;
            break;
        }
        if (found) continue;
        if (m.unmatched++ == 0)
            m.first_unmatched = "(" + std::to_string(h.x) + ", " + std::to_string(h.y) + ") diameter " +
                                std::to_string(h.diameter);
    }
    return m;
}

}  // namespace dova::test
