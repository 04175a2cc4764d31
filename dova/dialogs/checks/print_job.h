#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/geo_types.h"
#include "dialogs/checks/print_layout.h"
#include "tools/tool_host.h"
#include "ui/print_device.h"

// Printing the page frames: one printed page per frame, at the scale of the
// page mode, with a footer line. boardcore draws the board by handing each
// primitive to the callbacks below, which draw on the printer.

// What a job prints besides the frames.
struct print_job_request {
    double margin = 0.0;  // [inches]
    bool rotate = false;
    bool colour = true;  // layer colours; off prints black
    print_page_mode mode = page_one_to_one;
    std::u16string scale;  // the scale field's text: board length per paper length
    bool scale_in_footer = false;
    std::u16string note;
    int32_t min_line_px = 1;  // thinner strokes print this wide [device pixels]
    geo_rect board;           // the visible layers' extent
    std::u16string document;  // the name the printer shows
};

// The drawing callbacks in the order boardcore's host drawing takes them.
// Coordinates are board inches, colours 0x00BBGGRR, the text code page 936.
struct print_callbacks {
    void (*layer_colour)(int32_t colour, int32_t layer);
    void (*round_flash)(double x, double y, double diameter);
    void (*stroke)(double x1, double y1, double x2, double y2, double width);
    void (*filled_outline)(const geo_point* points, int32_t count);
    void (*layer_end)();
    void (*board_text)(double x1, double y1, double x2, double y2, const char* text, double angle);
};
// The callbacks a job hands out; they draw only while a job runs.
const print_callbacks& PrintCallbacks();

// Draws the visible board with the callbacks (boardcore's host drawing).
using board_drawing_fn = std::function<void(const print_callbacks&)>;

enum class print_job_result {
    printed,
    nothing,       // no frames, an empty board or a custom scale below the smallest
    doc_refused,   // the printer did not start the document
    page_refused,  // a page did not start; the document was given up
};

// Prints a page for every frame point with a page number, in list order.
print_job_result PrintPages(ui::print_device& device, std::span<const dova::tools::print_frame_point> frames,
                            const print_job_request& request, const board_drawing_fn& draw_board);

// The footer line of a page: the number and two blanks, " ( 1:<scale> )"
// when asked for and the scale field is not empty, then the note.
std::u16string PrintFooter(int32_t page, const print_job_request& request);
