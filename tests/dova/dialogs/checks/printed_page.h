#pragma once

// A page printed 1:1 into a PDF file on letter paper with a quarter inch of
// printer margin (8 × 10.5 inches printable), read back by poppler and
// compared with gerbv's picture of a Gerber file of the same figures.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image_compare.h"
#include "process/process.h"

namespace dova::test {

// Runs a checking tool; its output, the test failing when it is missing or
// fails.
inline std::string run_tool(const std::string& program, const std::vector<std::string>& args) {
    dova::platform::process_options o;
    o.capture_output = true;
    const auto r = dova::platform::run_program(program, args, o);
    EXPECT_TRUE(r.started) << program << " is missing";
    EXPECT_EQ(r.exit_code, 0) << program << ": " << r.output;
    return r.output;
}

// The part of page 1 that shows the board window, the board point (origin_x,
// origin_y) lying at the printable area's lower left corner. qpdf checks the
// file first.
inline QImage printed_window(const std::filesystem::path& pdf, const render_window& window, double origin_x,
                             double origin_y) {
    constexpr double paper_margin = 0.25, printable_height = 10.5;  // [inches]
    run_tool("qpdf", {"--check", pdf.string()});
    const std::filesystem::path stem = pdf.parent_path() / "printed_page";
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%g", window.dpi);
    run_tool("pdftoppm", {"-png", "-r", dpi, "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1", "-singlefile",
                          pdf.string(), stem.string()});
    const QImage page(QString::fromStdString(stem.string() + ".png"));
    EXPECT_FALSE(page.isNull());
    const double window_top = window.origin_y + window.height_px / window.dpi;
    const int left = static_cast<int>(std::lround((paper_margin + window.origin_x - origin_x) * window.dpi));
    const int top =
        static_cast<int>(std::lround((paper_margin + printable_height - (window_top - origin_y)) * window.dpi));
    return page.copy(left, top, window.width_px, window.height_px);
}

// At most 1 % of the inked pixels away from edges differ from gerbv's
// picture of the Gerber file over the same window (drawn into the scratch
// folder).
inline void expect_like_gerbv(const QImage& printed, const std::filesystem::path& gerber, const render_window& window,
                              const std::filesystem::path& scratch, long min_inked) {
    const std::filesystem::path png = scratch / "gerbv_window.png";
    std::string error;
    ASSERT_TRUE(render_with_gerbv(gerber, window, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    ASSERT_EQ(theirs.size(), printed.size());
    const image_difference d = compare_masks(mask_of(printed, qRgb(255, 255, 255)), mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_GT(d.inked, min_inked);
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked << " inked pixels differ";
    std::printf("%ld of %ld inked pixels differ\n", d.differing, d.inked);
}

}  // namespace dova::test
