#pragma once

#include <cstdint>

// The coordinate formatter the program hands to every Gerber output: writes
// "X<x>Y<y>" into out (gerber_coord_text_size bytes). Each coordinate is
// the magnitude times scale times multiplier, rounded half up, printed with
// at least int_digits + dec_digits digits, zero-padded, a '-' in front of a
// negative one; a magnitude below 1e-6 inch prints as zeros without a sign.
// In the 64-bit range the digits are those of "%0*lld"; beyond it the
// whole digits of the rounded double are printed, nothing wraps. A
// coordinate that is not finite (or whose scaled value is not) prints as
// zeros and the result is 0; otherwise 1.
int32_t FormatGerberPoint(char* out, int32_t int_digits, int32_t dec_digits, const double* point, double scale,
                          int32_t multiplier);
