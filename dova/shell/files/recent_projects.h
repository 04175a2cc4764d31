#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/ini_store.h"

// The last eight projects, most recent first, kept in the settings file under
// "DOVA_PRJ_RECENT" / "PRJ1".."PRJ8". Paths are code page 936 text.
class recent_project_list {
public:
    static constexpr std::size_t max_entries = 8;
    static constexpr int32_t first_command = 20022;  // to 20029

    explicit recent_project_list(CIni& settings) : settings_(settings) {}

    // Reads the list on first use, files the current project into it (a
    // known path changes places with the first, a new one goes first and the
    // oldest beyond eight drops out) and writes the list back.
    void UpdateRecentProjects(std::string_view current_path);

    const std::vector<std::string>& entries() const { return entries_; }

    // The menu text of recent item k (0 to 7): "&<k+1> " and the path, or
    // " NULL " when the list is shorter.
    std::string ItemLabel(std::size_t k) const;

private:
    CIni& settings_;
    std::vector<std::string> entries_;
};
