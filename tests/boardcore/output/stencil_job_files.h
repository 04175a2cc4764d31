#pragma once

// Stencil jobs for the reader tests, the fuzz seeds and the window test:
// contours written by the contour record writers inside the frames the
// job writer puts around them (LMD layer blocks after a 128-byte header,
// STC sections, the TCM header and layer numbers).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/cut_paths.h"
#include "output/laser/contour_records.h"
#include "output/laser/stencil_formats.h"
#include "output/laser/stencil_job.h"

namespace job_files {

using dova::boardcore::cut_path;

// One layer of a job: LMD writes a block named name + " 1", " 2", " 3"
// (contours on the third); STC a section whose header is the name
// ("G05 T02"); TCM contours ending in tcm_number.
struct job_layer {
    std::string name;
    std::vector<cut_path> contours;
    int32_t tcm_number = 16;
};

inline void put_name(std::string& out, const std::string& name) {
    out.push_back(7);
    out += name;
    out.push_back(0);
}
inline void put_int(std::string& out, int32_t tag, int32_t v) {
    out.push_back(static_cast<char>(tag));
    out.append(reinterpret_cast<const char*>(&v), 4);
}

inline std::string lmd_job(const std::vector<job_layer>& layers) {
    std::string out(128, '\0');
    for (const job_layer& l : layers) {
        out += "\x82\x81";
        put_name(out, l.name + " 1");
        put_name(out, l.name + " 2");
        out += std::string("\0\x80", 2);
        put_int(out, 3, 1);
        out += std::string("\x01\x02", 2);
        const float f = 4.0e-5f;
        out.push_back(5);
        out.append(reinterpret_cast<const char*>(&f), 4);
        put_name(out, l.name + " 3");
        out.push_back(0);
        put_int(out, 0x10, 1);
        dova::boardcore::lmd_record_writer w;
        for (const cut_path& c : l.contours) w.append(c, out);
        out.push_back(0);
    }
    return out;
}

inline std::string stc_job(const std::vector<job_layer>& layers) {
    stencil_job_params p;
    dova::boardcore::stencil_job job(p, dova::boardcore::stencil_format_stc);
    std::string out;
    for (const job_layer& l : layers) {
        job.stc_pending_header = l.name;
        for (const cut_path& c : l.contours) dova::boardcore::append_contour_stc(c, job, out);
        if (job.stc_pending_header.empty()) out += "M2\r\n";
    }
    return out;
}

inline const char* const tcm_layer_names[20] = {
    "0",         "TOPSILK",     "TOPMASK",  "TOPPASTE",      "BOTTOMPASTE", "BOTTOMMASK",   "BOTTOMSILK",
    "BOTTOMFIDUCIAL", "TOPFIDUCIAL", "BOARDOUTLINE", "DRILLTOP", "DRILLBOTTOM", "BLOCKMARKTOP", "PANEL",
    "BLOCKMARKBOTTOM", "PATH",  "READYPADS", "MARK",        "TEXT",         "OUTLINE"};

inline std::string tcm_header() {
    std::string out = "Version, 4.0, made by DOVA, 20261215...12:00:00\r\n";
    for (int i = 0; i < 20; ++i) out += "Layer," + std::to_string(i) + "," + tcm_layer_names[i] + "\r\n";
    out += "FoilThickness, 1000\r\n";
    return out;
}

inline std::string tcm_job(const std::vector<job_layer>& layers) {
    stencil_job_params p;
    dova::boardcore::stencil_job job(p, dova::boardcore::stencil_format_tcm);
    std::string out = tcm_header();
    for (const job_layer& l : layers) {
        job.tcm_layer_number = l.tcm_number;
        for (const cut_path& c : l.contours) dova::boardcore::append_contour_tcm(c, job, out);
    }
    return out;
}

}  // namespace job_files
