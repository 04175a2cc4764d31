/*
 * Holds the rules of the settings dialog apart from any window, working directly on a set it
 * refers to but does not own. Template changes go into that set at once and are written to the
 * file only by SaveAll. Names and texts are parallel vectors, so adding and deleting touch both at
 * the same index. Row numbers from outside are checked before use, with -1 standing for no row.
 */
#include "dialogs/annotation/text_template_settings_edit.h"

const std::array<std::u16string_view, text_template_settings_edit::builtin_own_text_count>&
text_template_settings_edit::BuiltinOwnTexts() {
    // The views point at string literals, which live as long as the program, so no text is copied
    // here.
    static const std::array<std::u16string_view, builtin_own_text_count> texts{
        u"简易型", u"蚀刻抛光", u"电印",     u"电解抛光",  u"加急",      u"已加",       u"双面半刻",
        u"正面半刻", u"背面半刻", u"检验报告", u"特殊型材", u"电印+标签", u"耐超声波胶", u"标签贴短边",
    };
    return texts;
}

text_template_settings_edit::text_template_settings_edit(TextTemplateSet& set,
                                                         std::function<bool(const TextTemplateSet&)> save)
    : set_(set), save_(std::move(save)) {}

std::vector<std::u16string> text_template_settings_edit::OwnTextRows() const {
    std::vector<std::u16string> rows(own_text_rows);
    // Only a set without own texts gets the built-in ones: they fill rows 0 to 13 and leave 14 to
    // 19 empty. If these rows are handed back to SaveAll, they become stored own texts like any
    // others.
    if (set_.own_texts.empty()) {
        for (std::size_t i = 0; i < builtin_own_text_count; ++i) rows[i] = BuiltinOwnTexts()[i];
        return rows;
    }
    for (std::size_t i = 0; i < own_text_rows && i < set_.own_texts.size(); ++i) rows[i] = set_.own_texts[i];
    return rows;
}

std::size_t text_template_settings_edit::AddTemplate(std::u16string name, std::u16string text) {
    // Names and texts go together: a set read with fewer texts than names
    // gets its texts filled up first, so the new pair stays a pair.
    set_.template_texts.resize(set_.template_names.size());
    set_.template_names.push_back(std::move(name));
    set_.template_texts.push_back(std::move(text));
    return set_.template_names.size() - 1;
}

int text_template_settings_edit::DeleteTemplate(int row) {
    // Both vectors are checked, since a damaged pairing could leave one shorter and erase needs a
    // valid position in each.
    if (row < 0 || static_cast<std::size_t>(row) >= set_.template_texts.size() ||
        static_cast<std::size_t>(row) >= set_.template_names.size())
        return -1;
    set_.template_texts.erase(set_.template_texts.begin() + row);
    set_.template_names.erase(set_.template_names.begin() + row);
    const int count = static_cast<int>(set_.template_names.size());
    // With three templates, deleting row 1 gives 1, the former third; deleting row 2 gives 1, the
    // one before; deleting the only one gives 0 - 1 = -1.
    return row < count ? row : row - 1;
}

bool text_template_settings_edit::SaveTemplateText(int row, std::u16string_view text) {
    if (row < 0 || static_cast<std::size_t>(row) >= set_.template_texts.size()) return false;
    // The file format ends a text at its first zero unit, so cutting here keeps memory equal to
    // what a later load returns.
    set_.template_texts[static_cast<std::size_t>(row)] = std::u16string(text.substr(0, text.find(u'\0')));
    return true;
}

const std::u16string* text_template_settings_edit::TemplateText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= set_.template_texts.size()) return nullptr;
    // Points into the set: adding or deleting a template can leave the pointer dangling, so use it
    // at once.
    return &set_.template_texts[static_cast<std::size_t>(row)];
}

bool text_template_settings_edit::SaveAll(const closing_values& v) {
    // Built apart from the set because the old own texts are still needed for the tail. With 22
    // stored and two of the 20 rows emptied, 18 + 2 = 20 remain, without gaps.
    std::vector<std::u16string> own;
    for (const std::u16string& row : v.rows)
        if (!row.empty()) own.push_back(row);
    // Own texts past the rows shown were never on screen: the close keeps them.
    for (std::size_t i = own_text_rows; i < set_.own_texts.size(); ++i) own.push_back(set_.own_texts[i]);
    set_.own_texts = std::move(own);
    set_.centre_line_length = v.centre_line_length;
    set_.angle_line_length = v.angle_line_length;
    set_.line_distance = v.line_distance;
    set_.polish_centre_line = v.polish_centre_line ? 1 : 0;
    set_.auto_layers = v.auto_layers ? 1 : 0;
    return save_ ? save_(set_) : set_.Save();
}
