#pragma once

#include <algorithm>
#include <iterator>
#include <string>

namespace dova::test {

// Fixture files whose drawing falls short of gerbv's, each with the reason:
// gerbv's reading, or strokes too thin for a comparison that leaves edge
// pixels out. Tests compare them all the same and pass them over visibly
// when they differ.
struct gerbv_shortfall {
    const char* file;
    const char* reason;
};
inline constexpr gerbv_shortfall board_gerbv_shortfalls[] = {
    {"gerber/boards/usbvil/pic18f14k50.txt",
     "gerbv reads the leading-zero coordinates whose trailing zeros are left out as a tenth of their value: "
     "line 14, X03185Y028071 under INCH,LZ and ;FILE_FORMAT=2:4, is x = 3.185 in, which gerbv places at "
     "0.3185, so four holes land outside the board"},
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
