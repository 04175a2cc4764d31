#include "dialogs/checks/laser_settings_edit.h"

#include <QString>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/ini_numbers.h"

namespace fs = std::filesystem;
using dova::services::leading_double;

namespace {

constexpr char select_job_key[] = "selectjob";

std::u16string upper(std::u16string_view name) {
    return QString::fromStdU16String(std::u16string(name)).toUpper().toStdU16String();
}

std::string utf8(std::u16string_view name) { return fs::path(std::u16string(name)).string(); }

// A key of the section: read with its default, stored where missing when
// asked to (a job file is completed as it is read; the settings file is
// written only by Save).
std::string read_key(CIni& ini, const char* key, const std::string& def, bool store) {
    if (store) return ini.GetString(laser_section, key, def);
    const std::optional<std::string> value = ini.Lookup(laser_section, key);
    return value && !value->empty() ? *value : def;
}

// The stored unit of a section, the current one where it is missing or not
// a unit at all.
double stored_unit(CIni& ini, double current, bool store) {
    const double unit =
        leading_double(read_key(ini, laser_unit_key, dova::services::double_text(current), store));
    return std::isfinite(unit) && unit > 0.0 ? unit : current;
}

// A job file holds the one section: the nameless one that every read file
// has is left out while it holds nothing.
void drop_empty_nameless_section(CIni& ini) {
    const auto found = ini.Sections().find("");
    if (found != ini.Sections().end() && found->second.empty()) ini.RemoveSection("");
}

}  // namespace

std::u16string ShownLaserNumber(std::string_view stored, double stored_unit, double current_unit, int power) {
    if (stored_unit == current_unit) return GbkToWide(stored);
    const double value = leading_double(stored) * std::pow(current_unit / stored_unit, power);
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::u16string(text, r.ptr);
}

bool LaserJobNameAllowed(std::u16string_view name) {
    if (name.empty() || name.front() == u'.' || name.find(u"..") != std::u16string_view::npos) return false;
    if (utf8(name).size() > laser_job_name_max) return false;
    for (const QChar c : QString::fromStdU16String(std::u16string(name)))
        if (!c.isLetterOrNumber() && c != u' ' && c != u'-' && c != u'_' && c != u'.') return false;
    return true;
}

laser_settings_edit::laser_settings_edit(laser_settings_links links) : links_(std::move(links)) {}

laser_values laser_settings_edit::read_values(CIni& ini, bool store) {
    const double current = current_unit();
    laser_values v;
    stored_unit_ = stored_unit(ini, current, store);
    for (std::size_t i = 0; i < laser_number_keys.size(); ++i) {
        stored_[i] = read_key(ini, laser_number_keys[i], laser_number_defaults[i], store);
        shown_[i] = v.numbers[i] = ShownLaserNumber(stored_[i], stored_unit_, current, laser_number_powers[i]);
    }
    const auto flag = [&](const char* key, int def) {
        return dova::services::leading_int(read_key(ini, key, dova::services::int_text(def), store));
    };
    v.mark_type = flag("m_marktype", 1);
    v.unshow_next = flag("m_unshownext", 0) != 0;
    v.calc_path = flag("m_calcpath", 1) != 0;
    return v;
}

void laser_settings_edit::write_values(CIni& ini, const laser_values& shown) {
    // Untouched fields keep the very text and unit they were read with, so
    // looking at them in another unit costs no precision.
    const bool untouched = shown.numbers == shown_ && stored_unit_ > 0.0;
    for (std::size_t i = 0; i < laser_number_keys.size(); ++i)
        ini.WriteString(laser_section, laser_number_keys[i], untouched ? stored_[i] : WideToGbk(shown.numbers[i]));
    ini.WriteDouble(laser_section, laser_unit_key, untouched ? stored_unit_ : current_unit());
    ini.WriteInt(laser_section, "m_marktype", shown.mark_type);
    ini.WriteInt(laser_section, "m_unshownext", shown.unshow_next ? 1 : 0);
    ini.WriteInt(laser_section, "m_calcpath", shown.calc_path ? 1 : 0);
}

laser_values laser_settings_edit::ReadSettings() {
    return read_values(*links_.settings, false);
}

std::u16string laser_settings_edit::SelectedJob() {
    return GbkToWide(read_key(*links_.settings, select_job_key, default_laser_job, false));
}

std::optional<fs::path> laser_settings_edit::JobFile(std::u16string_view name) const {
    const std::u16string job = name.empty() ? std::u16string(u"default") : std::u16string(name);
    if (job.find_first_of(u"/\\") != std::u16string::npos) return std::nullopt;
    return dova::platform::path_inside(links_.user_files / "userfiles", utf8(job) + laser_job_extension);
}

bool laser_settings_edit::open_job(std::u16string_view name, CIni& ini) const {
    const std::optional<fs::path> file = JobFile(name);
    if (!file) return false;
    ini.Load(*file);  // a missing file reads as empty
    ini.SetMakeFolderOnSave(true);
    return true;
}

laser_values laser_settings_edit::LoadJob(std::u16string_view name) {
    CIni ini;
    if (!open_job(name, ini)) return ReadSettings();
    laser_values v;
    {
        ini_batch batch(ini);
        drop_empty_nameless_section(ini);
        v = read_values(ini, true);
    }
    ini.Save();
    return v;
}

bool laser_settings_edit::SaveJob(std::u16string_view name, const laser_values& shown) {
    CIni ini;
    if (!open_job(name, ini)) return false;
    {
        ini_batch batch(ini);
        drop_empty_nameless_section(ini);
        write_values(ini, shown);
    }
    // Saved once already; this tells whether the file holds the values.
    return ini.Save();
}

bool laser_settings_edit::Save(std::u16string_view name, const laser_values& shown) {
    const bool job_saved = SaveJob(name, shown);
    ini_batch batch(*links_.settings);
    write_values(*links_.settings, shown);
    links_.settings->WriteString(laser_section, select_job_key, WideToGbk(name));
    return job_saved;
}

int laser_settings_edit::AddLmdJob(std::u16string_view typed) {
    const std::u16string name = upper(typed);
    std::vector<std::u16string>& list = jobs();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (upper(list[i]) == name) return static_cast<int>(i);
    if (!LaserJobNameAllowed(name)) return -1;
    const std::optional<fs::path> file = JobFile(name);
    if (!file) return -1;
    std::error_code ec;
    fs::create_directories(file->parent_path(), ec);
    // Made only when nothing has that name ("x"): a file there unlisted is
    // kept as it is, and listed; its keys are written by the caller's save.
    if (std::FILE* made = std::fopen(file->c_str(), "wx")) {
        if (std::fclose(made) != 0) return -1;
    } else if (errno != EEXIST || !fs::is_regular_file(*file, ec)) {
        return -1;
    }
    list.push_back(name);
    return static_cast<int>(list.size() - 1);
}

bool laser_settings_edit::DeleteJob(std::u16string_view name) {
    // An empty name names no file (it does not stand for "default" here).
    if (const std::optional<fs::path> file = name.empty() ? std::nullopt : JobFile(name)) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(*file, ec);
        // Only a job file (or a link standing for one) is deleted; a folder
        // of that name is a failure, not something to remove.
        if (fs::exists(status) && (fs::is_directory(status) || !fs::remove(*file, ec) || ec)) return false;
    }
    const std::u16string key = upper(name);
    std::vector<std::u16string>& list = jobs();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (upper(*it) == key) {
            list.erase(it);
            break;
        }
    return true;
}
