/*
 * Lists the shape libraries that pass a filter and merges the ticked ones into a named target. The
 * constructor fills the list and each edit of the filter refills it; FillLibraries keeps rows_ and
 * the widget in the same order, which OnBnClickedMerge needs to get from a ticked row back to its
 * library name. The merge collects the source paths, checks the target and asks before
 * overwriting, and only then makes one core call and closes with 1. A check that fails leaves the
 * dialog open with its ticks.
 */
#include "dialogs/parts/library_merge.h"

#include <QLineEdit>

#include <filesystem>

#include "dialogs/pads/shape_libraries.h"
#include "dialogs/pads/shape_library_names.h"
#include "fs/fs.h"
#include "ui/check_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_LibShape_table_comp;

// _select_Named_Part's merge.
constexpr int32_t merge_code = 366;
constexpr int max_text_chars = 1020;

QWidget* make_list(QWidget* parent) { return new ui::check_list(dlg::row_height_px, parent); }

// From C++20 a u8 literal consists of char8_t, which does not convert to const char*, hence the
// cast.
#define U8(s) reinterpret_cast<const char*>(u8##s)
const ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 24, 150, 150}, 0, false, make_list},
    {-1, control_kind::static_text, U8("元件库"), dlu_rect{7, 9, 28, 10}},
    {dlg::id_filter, control_kind::edit, "", dlu_rect{36, 7, 121, 13}},
    {-1, control_kind::static_text, U8("合并到"), dlu_rect{7, 182, 28, 10}},
    {dlg::id_target, control_kind::edit, "", dlu_rect{36, 180, 121, 13}},
    {1, control_kind::push, U8("合并"), dlu_rect{60, 200, 46, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{111, 200, 46, 14}},
};
const ui::dialog_template merge_template{dlg::template_id, U8("已命名列表"), {0, 0, 164, 222}, rows};
#undef U8

QString q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

}  // namespace

CDialog_LibShape_table_comp::CDialog_LibShape_table_comp(library_merge_links links, QWidget* parent)
    : dlg_base(merge_template, parent), links_(std::move(links)) {
    // Translated, unlike the template's own wording, so that no language
    // shows another's caption and buttons.
    TranslateDialogTextsBy(*this, u"CDialog_LibShape_table_comp", links_.lookup);
    for (int id : {id_filter, id_target}) qobject_cast<QLineEdit*>(item(id))->setMaxLength(max_text_chars);
    connect(qobject_cast<QLineEdit*>(item(id_filter)), &QLineEdit::textChanged, this, [this] { FillLibraries(); });
    FillLibraries();
}

ui::check_list& CDialog_LibShape_table_comp::list() const { return *qobject_cast<ui::check_list*>(item(id_list)); }

std::u16string CDialog_LibShape_table_comp::text_of(std::u16string_view key, std::u16string_view def) const {
    return LookupText(links_.lookup, u"DOVA_NEW", key, def);
}

// Without a library list both rows_ and the widget end up empty.
void CDialog_LibShape_table_comp::FillLibraries() {
    rows_.clear();
    if (links_.libraries != nullptr) {
        links_.libraries->Reset();
        links_.libraries->ListShapeLibraries();
        rows_ = NamesMatchingFilter(links_.libraries->names(), text(id_filter).toStdU16String());
    }
    // New rows start unticked: a changed filter drops every tick.
    ui::check_list& l = list();
    l.clear();
    for (const std::u16string& name : rows_) l.addItem(q(name));
}

void CDialog_LibShape_table_comp::OnBnClickedMerge() {
    if (links_.libraries == nullptr) return;
    std::vector<std::string> paths;
    ui::check_list& l = list();
    for (int r = 0; r < l.count() && r < static_cast<int>(rows_.size()); ++r) {
        if (!l.is_checked(r)) continue;
        // A ticked name for which LibraryPath gives no path is left out and does not count towards
        // the two sources needed below.
        if (const auto p = links_.libraries->LibraryPath(rows_[static_cast<std::size_t>(r)]))
            paths.push_back(dova::platform::gbk_from_path(*p));
    }
    // Counts sources only, as the target is appended later: two ticked libraries make a call with
    // three paths.
    if (paths.size() < 2) {
        ui::current_message_box().show(this, q(text_of(u"sel_multi", u"Multiple selected ?")), QStringLiteral("error"),
                                       ui::box_buttons::ok);
        return;
    }
    const std::u16string target = text(id_target).toStdU16String();
    if (target.empty()) {
        ui::current_message_box().show(this, q(text_of(u"new_name", u"New Name ?")), QStringLiteral("error"),
                                       ui::box_buttons::ok);
        return;
    }
    // The target is a file in the library folder like any library.
    if (!CheckLibraryNameOrTell(this, target)) return;
    const std::optional<std::filesystem::path> target_path = links_.libraries->LibraryPath(target);
    if (!target_path) return;
    std::error_code ec;
    // With the error code the file test does not throw; a failed test counts as no existing file,
    // and the question is skipped.
    if (std::filesystem::is_regular_file(*target_path, ec) &&
        ui::current_message_box().show(this, q(text_of(u"Recover", u"Overwrite file ?")), QStringLiteral("Info"),
                                       ui::box_buttons::yes_no) != ui::id_yes)
        return;
    // The target goes last, after the sources in list order.
    paths.push_back(dova::platform::gbk_from_path(*target_path));
    // The pointers borrow the characters of the strings in paths, so they are taken after the last
    // push_back: a growing vector moves its strings and could leave earlier pointers dangling.
    std::vector<const char*> list;
    for (const std::string& p : paths) list.push_back(p.c_str());
    if (links_.core != nullptr)
        links_.core->_select_Named_Part(links_.work ? links_.work() : nullptr, merge_code, static_cast<int32_t>(list.size()),
                                        0, 0, 0, 0, list.data(), nullptr, nullptr, nullptr, nullptr);
    done(1);
}
