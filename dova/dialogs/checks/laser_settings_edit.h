#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ini_store.h"

// The laser stencil outputs' settings and their named presets (jobs). The
// current values live in the settings section below; a job is a file
// "<NAME>.sti" in "userfiles" holding the same keys in a section of the same
// name. The four numbers are kept as typed, with the display unit they were
// typed in ("m_unit", display units per inch), so that a change of the
// display unit never changes what they mean.
inline constexpr char laser_section[] = "dialog_lmd_config_exp";
inline constexpr char laser_unit_key[] = "m_unit";
inline constexpr char laser_job_extension[] = ".sti";
inline constexpr char default_laser_job[] = "default";
// The longest job name taken [bytes of its file name, extension left out].
inline constexpr std::size_t laser_job_name_max = 64;

// The four numeric fields in control order: spot diameter, cut entry
// offset, half-etch cut spacing (lengths) and large-pad layering (an area).
inline constexpr std::array<const char*, 4> laser_number_keys{"m_leaserdia", "m_sticklen", "m_linegap", "m_largepad"};
inline constexpr std::array<const char*, 4> laser_number_defaults{"0.03", "0.08", "0.03", "0"};
// The power of the unit factor each field scales by.
inline constexpr std::array<int, 4> laser_number_powers{1, 1, 1, 2};

// What the dialog's controls show.
struct laser_values {
    std::array<std::u16string, 4> numbers;  // in the current display unit
    int mark_type = 1;                      // row of the MARK cut path list
    bool unshow_next = false;               // the outputs skip the dialog
    bool calc_path = true;                  // optimise the path

    bool operator==(const laser_values&) const = default;
};

struct laser_settings_links {
    CIni* settings = nullptr;
    std::function<double()> unit_factor;  // display units per inch now
    std::filesystem::path user_files;     // the folder holding "userfiles"
    std::vector<std::u16string>* jobs = nullptr;  // the program's job list
};

// A number as the dialog shows it, from its stored text and the unit it was
// typed in: the text itself in the same unit, else "%g" of its value moved
// to the current unit (power 2 for an area).
std::u16string ShownLaserNumber(std::string_view stored, double stored_unit, double current_unit, int power);

// Whether a job name (upper-cased already) may name a file: letters,
// digits, blanks, '-', '_' and '.', at most laser_job_name_max bytes, not
// starting with '.' and holding no "..".
bool LaserJobNameAllowed(std::u16string_view name);

// The dialog's logic without a window.
class laser_settings_edit {
public:
    explicit laser_settings_edit(laser_settings_links links);

    // The current values of the settings section, the dialog defaults for
    // missing keys; nothing is written (Cancel leaves the file as it was).
    laser_values ReadSettings();
    // The name of the job last confirmed ("default" when none was).
    std::u16string SelectedJob();

    // The job file of a name: "default" for an empty one; nothing for a name
    // with a separator or one that would leave "userfiles".
    std::optional<std::filesystem::path> JobFile(std::u16string_view name) const;

    // Reads a job's values (missing keys are written with their defaults and
    // the file saved, made when it did not exist).
    laser_values LoadJob(std::u16string_view name);
    // Writes the values into the job's file, other keys and sections kept.
    bool SaveJob(std::u16string_view name, const laser_values& shown);
    // Save: the job's file, then the settings section and "selectjob".
    bool Save(std::u16string_view name, const laser_values& shown);

    // Adds a job by a typed name: upper-cased, the index of a listed job of
    // that name, else appended and its file made (a file already there is
    // kept and listed). -1 for a refused name or a file that cannot be made.
    int AddLmdJob(std::u16string_view typed);
    // Deletes the job's file and its list entry. False, with the entry kept,
    // when a file of that name is there and cannot be deleted.
    bool DeleteJob(std::u16string_view name);

    std::vector<std::u16string>& jobs() { return *links_.jobs; }
    double current_unit() const { return links_.unit_factor ? links_.unit_factor() : 1.0; }

private:
    laser_values read_values(CIni& ini, bool store_missing);
    void write_values(CIni& ini, const laser_values& shown);
    // Opens a job file for a read or a write; false for a name refused.
    bool open_job(std::u16string_view name, CIni& ini) const;

    laser_settings_links links_;
    // The numbers as stored when last read, and as they were then shown: a
    // save of unchanged fields keeps the stored texts and their unit.
    std::array<std::string, 4> stored_{};
    double stored_unit_ = 0.0;
    std::array<std::u16string, 4> shown_{};
};
