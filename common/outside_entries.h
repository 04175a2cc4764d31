#pragma once

// The entries the program binds from the outside libraries, as it calls
// them. gerberread's _ZA and drillread's _ZA2 are the detectors of the
// plug-in contract (gerber_detect_fn, drill_detect_fn).

#include <cstdint>

#include "common/boardcore_api.h"
#include "common/plugin_contract.h"

extern "C" {
// glyphscan: recognises the one character of a small bitmap file (code
// page 936 path); the first byte of the text is the character, 0 for none.
using glyphscan_file_fn = const char* (*)(const char* bitmap_path);
}
// glyphscan's _glyphscanass is bound but never called, so it stays untyped.
using glyphscan_untyped_entry = void*;
// qrmaker's _getqrstr is handed to boardcore as its QR decoder.
using qrmaker_decode_fn = qr_decode_fn;
