#pragma once

#include <algorithm>
#include <iterator>
#include <string>

namespace dova::test {

// Fixture files whose drawing falls short of gerbv's for a reason outside
// the drawing (gerbv's reading, or strokes too thin for a comparison that
// leaves edge pixels out), each with the reason. Tests compare them all the
// same and pass them over visibly when they differ.
struct gerbv_shortfall {
    const char* file;
    const char* reason;
};
inline constexpr gerbv_shortfall board_gerbv_shortfalls[] = {
    {"gerber/boards/usbvil/pic18f14k50.txt",
     "gerbv reads the leading-zero coordinates whose trailing zeros are left out (X03185 in format 2:4) as "
     "0.3185 instead of 3.185, so four holes land outside the board"},
    {"gerber/boards/clockblock/clockblock-Edge_Cuts.gbr",
     "0.005 in outline strokes: at the first resolution every inked pixel is an edge pixel; at the fine one the "
     "raster library strokes a 7 px round pen as a 9 px band where gerbv paints 7 px, which on lines this thin "
     "is 4 to 6 % of the ink"},
    {"drill/pads-marsrover2011/Drill.drl",
     "no header: gerbv guesses another number format than the drill reader's detection gives, so its holes land "
     "elsewhere"},
    {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCDRILL.drl",
     "no header: gerbv guesses another number format than the drill reader's detection gives, so its holes land "
     "elsewhere"},
    {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-RoundHoles.TXT",
     "gerbv ignores the ;FILE_FORMAT=4:4 comment: its metric LZ numbers land at a tenth to a hundredth of their "
     "place"},
    {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-SlotHoles.TXT", "gerbv draws no routed slots (G00/G01)"},
    {"drill/xpedition-lasmo/ContourPlated.ncd", "gerbv draws no routed slots (G00/G01)"},
    {"gerber-extra/altium23-x2-pcb1/PCB1_Profile.gbr",
     "0.001 in strokes only: even at 2000 dpi every inked pixel is an edge pixel, so no ink is left to compare"},
    {"gerber-extra/eagle9-gyw/profile.gbr",
     "zero-width strokes only: every inked pixel is an edge pixel, so no ink is left to compare"},
};

// The reason a file falls short, or null.
inline const char* gerbv_shortfall_of(const std::string& file) {
    const auto known = std::find_if(std::begin(board_gerbv_shortfalls), std::end(board_gerbv_shortfalls),
                                    [&](const gerbv_shortfall& s) { return file == s.file; });
    return known == std::end(board_gerbv_shortfalls) ? nullptr : known->reason;
}

}  // namespace dova::test
