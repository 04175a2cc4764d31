#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "ui/pre_translate_filter.h"
#include "ui/report_list.h"

class QEvent;
class QMenu;

// The column role names the placement import dialog publishes for the
// header menus of the lists below (the last one clears a column's role).
// Empty until that dialog fills it.
std::vector<std::u16string>& xy_column_role_names();

// Lists drawn as a grid: every cell framed by 1-pixel grey lines that
// neighbouring cells share, the text 3 pixels in from the left. Each keeps
// a role per column (-1: none) and the column last clicked in the header.
class xy_grid_list : public ui::report_list, public ui::pre_translating {
    Q_OBJECT
public:
    static constexpr int max_columns = 128;
    static constexpr uint32_t grid_grey = 0xC0C0C0;

    explicit xy_grid_list(QWidget* parent = nullptr);

    std::array<int32_t, max_columns> column_roles;
    int clicked_column = -1;

protected:
    // The header section under a global position, columns 1 onwards; -1
    // for column 0 and outside.
    int role_section_at(QPoint global) const;
    // Any header section under a global position, or -1.
    int section_at(QPoint global) const;
};

// The grid list of the placement import: a header click on a column from 1
// on stores it and opens the role menu under the column's header; the
// chosen entry reaches the owner as command role_command_first + index. A
// header callback, when set, hears every header click with its column.
class CxyListCtrl : public xy_grid_list {
    Q_OBJECT
public:
    static constexpr int role_command_first = 32790;
    // The menu opens this far below the column header's top-left corner [px].
    static constexpr int menu_drop_px = 20;

    explicit CxyListCtrl(QWidget* parent = nullptr);

    void set_header_callback(std::function<void(int column)> callback) { header_callback_ = std::move(callback); }
    bool pre_translate(QEvent* event) override;

    // The menu every such list shows, built at its first use from the
    // role names published then; null before.
    static QMenu* role_menu();

signals:
    // The owner dialog's command for the chosen role.
    void role_command(int command_id);

private:
    static QMenu& ensure_role_menu();
    std::function<void(int)> header_callback_;
};

// The grid list of the pad information and designator lists: a right
// release on a header column from 1 on stores the column; no menu.
class CxyvfListCtrl : public xy_grid_list {
    Q_OBJECT
public:
    explicit CxyvfListCtrl(QWidget* parent = nullptr);
    bool pre_translate(QEvent* event) override;
};

// A column of a floating list window: its language key (in the window's
// section), built-in heading and width [px].
struct grid_column {
    const char16_t* key;
    const char16_t* heading;
    int width;
};
// The columns with their headings through the lookup; several rows may be
// selected, headings report clicks, every row is one line high.
void SetGridColumns(xy_grid_list& list, std::span<const grid_column> columns, std::u16string_view section,
                    const text_lookup& lookup);
// The keys of such a window: Enter and Esc consumed, pressed or released,
// so they neither close it nor press a button; a released Home also goes
// to home_key_up (the main window's Home key). True: consumed.
bool FilterListWindowKeys(QEvent* event, const std::function<void()>& home_key_up);
