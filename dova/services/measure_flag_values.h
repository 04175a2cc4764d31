#pragma once

#include <string>

#include "services/ini_store.h"

// The tolerance text and size of new measurement flags come from the
// measurement-flag options window while one exists, and are remembered in
// section "Dialog_MeasureFlgs" of the settings file.

// What the options window offers: its range field and its size field (in
// the display unit), as the user typed them.
class measure_flag_options {
public:
    virtual ~measure_flag_options() = default;
    virtual std::u16string range_text() const = 0;
    virtual std::u16string size_text() const = 0;
    // Whether flags mark their measured points with round markers (else square).
    virtual bool round_markers() const { return true; }
};

// The program's options window; null while none exists. The window sets
// itself when it is made and clears itself when it goes.
measure_flag_options* MeasureFlagOptions();
void SetMeasureFlagOptions(measure_flag_options* options);

// The range text (code page 936, at most 7 characters of the field), stored
// under "range"; "0.0" without a window.
std::string MeasureFlagRange(const measure_flag_options* options, CIni& env_ini);
// The size in inches (the field's number over unit_factor display units per
// inch), its text stored under "size"; 0 without a window or number.
double MeasureFlagSize(const measure_flag_options* options, CIni& env_ini, double unit_factor);

// The program's own, over its options window, settings file and display
// unit. The range text stays valid until the next call.
const char* GetMeasureFlagRange();
double GetMeasureFlagSize();
// The marker kind of new flags: 1 round, 2 square when the options window
// asks for square markers.
int GetMeasureFlagMarkerKind();
