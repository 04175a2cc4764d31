#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "services/ini_store.h"

// Which parts of the placed components boardcore draws, and in which
// colours: five display items (pins, pin 1, outline, part name, pin
// numbers), each with a show flag and a colour, and a sixth flag, the angle
// after the part name. One set for the whole program: boardcore keeps it
// for every board, and the part display dialog's list draws from it.
inline constexpr int part_display_items = 5;
inline constexpr int part_show_angle_flag = 5;
// The items' keys in both settings sections, in item order; also the rows'
// texts of the dialog's list.
inline constexpr std::array<const char*, part_display_items> part_display_keys{"PinColor", "FirstPinColor", "OutLine",
                                                                                "PartName", "PinID"};
inline constexpr char part_show_section[] = "DOVA_ENV_PIN_show";
inline constexpr char part_colour_section[] = "DOVA_ENV_PIN_color";
inline constexpr char part_show_angle_key[] = "showangle";

struct part_display_settings {
    std::array<int32_t, 6> show_flags{1, 1, 1, 1, 1, 0};  // 0 off, else on
    // 0x00BBGGRR: pins, pin 1, outline, part name, pin numbers.
    std::array<int32_t, part_display_items> colours{0x8000FF, 0x022E99, 0x0000FF, 0x8000FF, 0x00FF00};
};

// boardcore's operations that take the set and the placement text height.
inline constexpr int32_t part_view_operation = 60001;
inline constexpr int32_t xy_text_height_operation = 60002;

struct part_display_links {
    CIni* settings = nullptr;
    // _all_funs_type with a null work handle (the set is the process's).
    std::function<void(int32_t operation, int32_t* ints, double* doubles)> send;
    std::function<double()> xy_text_height_mm;
};

// Reads the set from the settings (a missing key is written with the value
// held now), then hands the six flags and five colours to boardcore, and
// after them the placement text height [mm].
void LoadPartDisplaySettings(part_display_settings& set, const part_display_links& links);
// Writes the set's flags and colours (the OK of the dialog).
void SavePartDisplaySettings(const part_display_settings& set, CIni& settings);

// The program's set, and its loader over the links the main window gives
// at start-up (nothing happens before it has given them).
part_display_settings& PartDisplaySettings();
void SetPartDisplayLinks(part_display_links links);
void LoadPartDisplaySettings();
