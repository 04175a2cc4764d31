#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class ShapeLibraryList;
namespace ui {
class check_list;
}

struct library_merge_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    ShapeLibraryList* libraries = nullptr;
    text_lookup lookup;
};

// Merging component libraries (template 201), modal: the ticked libraries'
// templates, in list order, go into the target library; boardcore writes
// the target and removes the other ticked files. The target's name takes
// the library names' rules.
class CDialog_LibShape_table_comp : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 201;
    enum : int { id_list = 1263, id_filter = 1021, id_target = 1022 };
    static constexpr int row_height_px = 16;

    explicit CDialog_LibShape_table_comp(library_merge_links links, QWidget* parent = nullptr);

    ui::check_list& list() const;
    const std::vector<std::u16string>& rows() const { return rows_; }

    void FillLibraries();
    void OnBnClickedMerge();

protected:
    void on_ok() override { OnBnClickedMerge(); }

private:
    std::u16string text_of(std::u16string_view key, std::u16string_view def) const;

    library_merge_links links_;
    std::vector<std::u16string> rows_;
};
