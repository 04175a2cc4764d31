#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Settings files of sections and keys, held in memory and written back whole
// whenever something changes. The narrow form holds code page 936 files (the
// settings file, the layer-type file); the UTF-16 form holds the language
// files. One implementation serves both.
//
// File rules, the same for both forms:
// - Lines end in CR LF or LF. A line whose first '[' comes before any '='
//   and that holds a ']' names a section: the line without its first '['
//   and its first ']' ("[DOVA_MAIN]" is DOVA_MAIN, "x[a]y" is xay). Any
//   other line with '=' is a key and a value, split at the first '=' and
//   not trimmed ("key = 5" is the key "key " with the value " 5"). Other
//   lines are dropped.
// - Keys before the first section line belong to the section with the empty
//   name; a file that was read always has that section. A section named
//   again later replaces the earlier block; a key named again overwrites.
// - Saved in byte order of names (code units for UTF-16) as "[name]" and
//   "key=value" lines with CR LF, the empty section as "[]"; comments and
//   blank lines of the read file are not kept.
// - A key with an empty value counts as missing: a read stores the default
//   and saves. A value that is not a number reads as 0 and stays.
namespace dova::services {

template <class String>
using ini_sections = std::map<String, std::map<String, String>>;

// The sections of a file's text, and the text that saves them.
template <class String>
ini_sections<String> parse_ini_text(std::basic_string_view<typename String::value_type> text);
template <class String>
String format_ini_text(const ini_sections<String>& sections);

// Writes a file's bytes; true when the file now holds them all.
using ini_file_writer = std::function<bool(const std::filesystem::path&, std::string_view bytes)>;

template <class Ini>
class ini_batch;

template <class String>
class basic_ini {
public:
    using char_type = typename String::value_type;
    using view = std::basic_string_view<char_type>;

    // Replaces the contents by the file's and remembers the path for Save,
    // also when the file cannot be read (then the contents stay and false
    // comes back, with a trace line on standard output).
    bool Load(const std::filesystem::path& file);
    // Reads the remembered file again, replacing what is in memory, so that
    // a file replaced on disk is what the next save keeps.
    bool Reload();
    // Writes the whole file through a temporary file renamed over it; on
    // failure the old file stays as it was, a trace line goes to standard
    // output and false comes back. A file already holding exactly the bytes
    // is not written again.
    bool Save();

    int GetInt(view section, view key, int default_value);
    int GetIntValue(view section, view key, int default_value) {
        return GetInt(section, key, default_value);
    }
    double GetDouble(view section, view key, double default_value);
    String GetString(view section, view key, view default_value);

    // Store the value and save. A section, key or value holding CR or LF is
    // refused (false, nothing stored): it would turn into other lines when
    // the file is read again.
    bool WriteInt(view section, view key, int value);
    bool WriteDouble(view section, view key, double value);
    bool WriteString(view section, view key, view value);
    // Drops the whole section and saves; a missing section changes nothing
    // and writes nothing.
    bool RemoveSection(view section);

    // The stored value (possibly empty) without storing anything.
    std::optional<String> Lookup(view section, view key) const;
    const ini_sections<String>& Sections() const { return sections_; }
    const std::filesystem::path& Path() const { return path_; }

    // Saves go through writer in place of the atomic file writer (tests).
    void SetWriter(ini_file_writer writer) { writer_ = std::move(writer); }
    // Save makes the file's folder first when it is missing.
    void SetMakeFolderOnSave(bool make) { make_folder_ = make; }

private:
    template <class Ini>
    friend class ini_batch;

    // The stored value when it is not empty; else the default text is stored
    // (and saved) and nothing comes back.
    std::optional<String> value_or_store(view section, view key, const String& default_text);
    bool store(view section, view key, String value);
    // Saves now, or at the end of the open batch.
    bool changed();

    std::filesystem::path path_;
    ini_sections<String> sections_;
    ini_file_writer writer_;
    bool make_folder_ = false;
    int batch_depth_ = 0;
    bool save_pending_ = false;
};

// Saves once at the end of the scope instead of at every change made through
// the object meanwhile (a dialog storing thirty values writes the file once).
template <class Ini>
class ini_batch {
public:
    explicit ini_batch(Ini& ini) : ini_(ini) { ++ini_.batch_depth_; }
    ~ini_batch() {
        if (--ini_.batch_depth_ == 0 && ini_.save_pending_) ini_.Save();
    }
    ini_batch(const ini_batch&) = delete;
    ini_batch& operator=(const ini_batch&) = delete;

private:
    Ini& ini_;
};

extern template class basic_ini<std::string>;
extern template class basic_ini<std::u16string>;

}  // namespace dova::services

// Code page 936 settings files.
using CIni = dova::services::basic_ini<std::string>;
// UTF-16LE files with a byte-order mark: the language files.
using CIni_utf8 = dova::services::basic_ini<std::u16string>;
using dova::services::ini_batch;
