/*
 * Looks texts up in the user's file, then the shipped one, and lets the user's table store the
 * default when both lack it.
 */
#include "services/language_table.h"

void language_table::Load(const std::filesystem::path& file) {
    // Empties the shipped table, so texts from an earlier two-file Load no longer answer lookups.
    shipped_ = CIni_utf8();
    user_.Load(file);
}

void language_table::Load(const std::filesystem::path& shipped, const std::filesystem::path& user_copy) {
    shipped_.Load(shipped);
    user_.SetMakeFolderOnSave(true);
    user_.Load(user_copy);
}

std::u16string language_table::GetString(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view default_text) {
    if (auto own = user_.Lookup(section, key); own && !own->empty()) return *own;
    if (auto shipped = shipped_.Lookup(section, key); shipped && !shipped->empty()) return *shipped;
    return user_.GetString(section, key, default_text);
}
