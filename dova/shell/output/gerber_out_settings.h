#pragma once

#include <cstdint>
#include <string>

#include "common/gerber_out.h"
#include "services/ini_store.h"

// The number format of Gerber output files, from section "GBR_OUT_PUT" of
// the settings file (a read stores the default of a missing key), and the
// record boardcore passes to the writer.

struct gerber_output_format {
    int32_t set_set = 1;   // absolute coordinates; a stored value is read but not used
    int32_t unit = 1;      // stored unit: 1 inch, anything else metric
    int32_t set_zero = 3;  // no zero suppression; a stored value is read but not used
    int32_t int_digits = 3;
    int32_t dec_digits = 5;
    int32_t flags = 0;     // non-zero: rectangles written as regions
};

// Integer digits are raised to 2 for inch and 3 for metric, the fewest that
// hold a board's coordinates. nocode_flag: the main setting
// "g_nocode_expgbr".
gerber_output_format ReadGerberOutputFormat(CIni& settings, int32_t nocode_flag);

// The oblong flag of a layer: layer 0 from "GBR_FORMARToblong"/"PADS",
// layer 1 from "PADS Ready", every other layer (and the one-file output) 0.
int32_t GerberOblongFlag(CIni& settings, int32_t layer);

// A gerber_out_params with the path texts it points to. params() points
// them at this object's own copies, so take it again after a copy or move.
class gerber_out_record {
public:
    gerber_out_record(std::string path, const gerber_output_format& format);
    const gerber_out_params* params();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string path_copy_;  // the copy the writer opens
    gerber_out_params params_{};
};
