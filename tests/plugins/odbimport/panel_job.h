#pragma once

#include <filesystem>

namespace dova::odb::test {

// A hand-made ODB++ job of two steps, packed as folder/panel.tgz: "PCB", a
// board whose layer TOP holds one round pad of 0.1 in at (0.3, 0.2), and
// "PANEL", whose TOP holds a fiducial at (9, 9) and whose header places PCB
// three by two at (0.5, 0.25) with spacing (1.2, 0.8), then once more at
// (6, 1) turned by 90 degrees and mirrored. Returns the archive.
std::filesystem::path write_panel_job(const std::filesystem::path& folder);

inline constexpr double panel_pad_x = 0.3, panel_pad_y = 0.2, panel_pad_d = 0.1;
inline constexpr double panel_fiducial_x = 9, panel_fiducial_y = 9;

}  // namespace dova::odb::test
