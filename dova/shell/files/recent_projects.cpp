/*
 * Keeps a short list of project paths in memory and in the settings store, and makes the numbered
 * menu text for it. An update fills the list from the store while it is still empty, files the
 * given path, and then writes the whole list back.
 */
#include "shell/files/recent_projects.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::string_view section = "DOVA_PRJ_RECENT";

// Keys count from one while the list counts from zero, so k = 0 gives "PRJ1" and k = 7 gives
// "PRJ8".
std::string key_of(std::size_t k) { return "PRJ" + std::to_string(k + 1); }

}  // namespace

void recent_project_list::UpdateRecentProjects(std::string_view current_path) {
    if (entries_.empty()) {
        for (std::size_t k = 0; k < max_entries; ++k) {
            std::string value = settings_.GetString(section, key_of(k), "");
            // The first empty value ends the list, so entries stored after a gap are not read.
            if (value.empty()) break;
            entries_.push_back(std::move(value));
        }
    }
    // An empty path leaves the order as it was; the list is still written back below.
    if (!current_path.empty()) {
        const auto found = std::find(entries_.begin(), entries_.end(), current_path);
        if (found == entries_.end())
            entries_.insert(entries_.begin(), std::string(current_path));
        else if (found != entries_.begin())
            std::iter_swap(found, entries_.begin());
        if (entries_.size() > max_entries) entries_.resize(max_entries);
    }
    // Keys beyond the list keep what they hold.
    for (std::size_t k = 0; k < entries_.size(); ++k) settings_.WriteString(section, key_of(k), entries_[k]);
}

std::string recent_project_list::ItemLabel(std::size_t k) const {
    std::string label = "&" + std::to_string(k + 1) + " ";
    // With an empty list, item 0 reads "&1 " followed by " NULL ".
    label += k < entries_.size() ? entries_[k] : std::string(" NULL ");
    return label;
}
