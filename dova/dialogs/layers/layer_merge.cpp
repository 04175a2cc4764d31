/*
 * Shows the state of a layer_merge_edit and passes the user's actions to it. The first show
 * creates that object and one tab page for each of its pages; tabs, pages_ and the edit object's
 * pages share one index. The move, auto fill and clear handlers save the check box, change the
 * edit object and refill the lists from it, so the lists hold no state of their own apart from the
 * selection. OK checks that the board is unchanged before it merges.
 */
#include "dialogs/layers/layer_merge.h"

#include <QHeaderView>
#include <QShowEvent>

#include "services/gbk_text.h"
#include "services/tab_pages.h"
#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = Cmearagepcblayers;
using page = Cmearagepcblayers_in;

constexpr char16_t section[] = u"Cmearagepcblayers";
constexpr char16_t page_section[] = u"Cmearagepcblayers_in";

// Column widths [px].
constexpr int number_column_px = 38;
constexpr int page_name_column_px = 991;
constexpr int list_name_column_px = 900;
// The place of the moving buttons beside the tabs [px].
constexpr int middle_gap_px = 60;
constexpr int button_inset_px = 10;
constexpr int to_page_top_px = 167;
constexpr int back_top_px = 217;
constexpr int move_button_w_px = 40;
constexpr int move_button_h_px = 24;
constexpr int page_list_top_px = 25;
constexpr int page_list_left_px = 3;

// The factories decide the real type of the custom controls. The accessors below dereference the
// result of a qobject_cast to that type, which would be null if a factory made something else.
QWidget* make_tabs(QWidget* parent) { return new CSheetPageTabCtrl(parent); }
QWidget* make_list(QWidget* parent) {
    auto* l = new ui::report_list(parent);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

// The texts here are the starting ones; the constructor runs the translation over them after the
// controls exist.
constexpr ui::control_row rows[] = {
    {dlg::id_tabs, control_kind::custom, "", dlu_rect{0, 7, 179, 276}, 0, false, &make_tabs},
    {dlg::id_back, control_kind::push, ">>", dlu_rect{182, 105, 24, 14}},
    {dlg::id_to_page, control_kind::push, "<<", dlu_rect{182, 84, 24, 14}},
    {dlg::id_list, control_kind::custom, "", dlu_rect{209, 7, 128, 271}, 0, false, &make_list},
    {dlg::id_remove_old, control_kind::check, "移除现有层", dlu_rect{3, 287, 66, 10}},
    {dlg::id_auto, control_kind::push, "auto<", dlu_rect{73, 285, 50, 14}},
    {dlg::id_clear, control_kind::push, ">clear", dlu_rect{136, 284, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{198, 285, 50, 14}},
    {1, control_kind::push, "确定", dlu_rect{260, 285, 50, 14}},
    {dlg::id_plus, control_kind::push, "+", dlu_rect{182, 130, 24, 14}, 0, true},
    {dlg::id_minus, control_kind::push, "-", dlu_rect{182, 150, 24, 14}, 0, true},
};
constexpr ui::dialog_template merge_template{dlg::template_id, "PCB层合并", {0, 0, 339, 302}, rows};

constexpr ui::control_row page_rows[] = {
    {page::id_title, control_kind::static_text, "top_layer", dlu_rect{4, 5, 100, 9}},
    {page::id_list, control_kind::custom, "", dlu_rect{3, 19, 212, 270}, 0, false, &make_list},
};
constexpr ui::dialog_template page_template{page::template_id, "", {0, 0, 218, 295}, page_rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

void set_columns(ui::report_list& l, const QString& first, const QString& second, int second_px) {
    l.setColumnCount(2);
    l.setHeaderLabels({first, second});
    l.setColumnWidth(0, number_column_px);
    l.setColumnWidth(1, second_px);
}

// One row per layer: its number from 1 and its name.
void fill_rows(ui::report_list& l, const std::vector<int32_t>& layers, const std::vector<listed_layer>& board) {
    // Clearing deletes the old items and their selection, so the handlers read selected_rows
    // before they call load.
    l.clear();
    for (int32_t i : layers) {
        const std::size_t at = static_cast<std::size_t>(i);
        // An index outside the board gives an empty name instead of a read past the end; a
        // negative one turns into a huge size_t and is caught by the same test.
        const QString name = at < board.size() ? q(GbkToWide(board[at].name)) : QString();
        // Shows the layer's index plus one: index 4 is listed as 5, whatever its position in this
        // list.
        l.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1), name}));
    }
}

// Answers positions in the list, in rising order, not layer numbers; the edit object translates
// them into layers.
std::vector<int> selected_rows(const ui::report_list& l) {
    std::vector<int> rows;
    for (int r = 0; r < l.topLevelItemCount(); ++r)
        if (l.topLevelItem(r)->isSelected()) rows.push_back(r);
    return rows;
}

}  // namespace

Cmearagepcblayers_in::Cmearagepcblayers_in(const text_lookup& lookup, QWidget* parent)
    : dlg_base(page_template, parent) {
    // A dialog is a window of its own by default. Plain widget flags let it sit inside the tab
    // control.
    setWindowFlags(Qt::Widget);
    TranslateDialogTextsBy(*this, page_section, lookup);
    set_columns(list(), QStringLiteral("ID"), QStringLiteral("Layers"), page_name_column_px);
}

ui::report_list& Cmearagepcblayers_in::list() const { return *qobject_cast<ui::report_list*>(item(id_list)); }

void Cmearagepcblayers_in::resizeEvent(QResizeEvent* event) {
    dlg_base::resizeEvent(event);
    // The list starts below the title line and takes the rest of the height.
    list().setGeometry(page_list_left_px, page_list_top_px, width(), height() - page_list_top_px);
}

Cmearagepcblayers::Cmearagepcblayers(layer_merge_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(merge_template, parent), links_(std::move(links)), lookup_(lookup) {
    setSizeGripEnabled(true);
    TranslateDialogTextsBy(*this, section, lookup_);
    set_columns(layer_list(), q(LookupText(lookup_, section, u"list_1", u"序号")),
                q(LookupText(lookup_, section, u"list_2", u"层名称")), list_name_column_px);
}

CSheetPageTabCtrl& Cmearagepcblayers::tabs() const { return *qobject_cast<CSheetPageTabCtrl*>(item(id_tabs)); }
ui::report_list& Cmearagepcblayers::layer_list() const { return *qobject_cast<ui::report_list*>(item(id_list)); }

void Cmearagepcblayers::build() {
    // A merge_kind other than 2 or 3 counts as top layers only. Since this runs just once, setting
    // merge_kind after the first show doesn't change the pages.
    const merge_mode mode = mode_ == 2 ? merge_mode::top_and_bottom
                            : mode_ == 3 ? merge_mode::top_or_bottom
                                         : merge_mode::top_only;
    edit_.emplace(links_, mode);
    for (const merge_page& p : edit_->pages()) {
        auto* made = new Cmearagepcblayers_in(lookup_, this);
        tabs().AddPage(made, q(p.title));
        made->set_text(Cmearagepcblayers_in::id_title, q(p.title));
        // Pages are added in the edit object's order, so the current tab's index can be passed to
        // it as the page number.
        pages_.push_back(made);
    }
    tabs().SetActivePage(0);
    tabs().LayoutPages(header_rows);
}

void Cmearagepcblayers::load() {
    if (!edit_) return;
    fill_rows(layer_list(), edit_->list_rows(), edit_->layers());
    // Bounded by both vectors, as they are filled separately and must be walked together.
    for (std::size_t i = 0; i < pages_.size() && i < edit_->pages().size(); ++i)
        fill_rows(pages_[i]->list(), edit_->pages()[i].rows, edit_->layers());
    set_checked(id_remove_old, edit_->remove_old);
}

void Cmearagepcblayers::store() {
    // Has to run before load, which sets the check box from remove_old: without it a tick made
    // since the last load would be lost on the next button press.
    if (edit_) edit_->remove_old = checked(id_remove_old);
}

void Cmearagepcblayers::OnMoveToPage() {
    const int current = tabs().currentIndex();
    // The current index is -1 when there is no tab. The upper bound is left to the edit object,
    // which ignores a page it doesn't have.
    if (!edit_ || current < 0) return;
    store();
    edit_->OnMoveToPage(current, selected_rows(layer_list()));
    load();
}

void Cmearagepcblayers::OnMoveBack() {
    const int current = tabs().currentIndex();
    // Tests the upper bound here as well, because pages_ is indexed below before the edit object
    // sees the number.
    if (!edit_ || current < 0 || current >= static_cast<int>(pages_.size())) return;
    store();
    edit_->OnMoveBack(current, selected_rows(pages_[static_cast<std::size_t>(current)]->list()));
    load();
}

void Cmearagepcblayers::OnAutoFill() {
    if (!edit_) return;
    store();
    edit_->OnAutoFill();
    load();
}

void Cmearagepcblayers::OnClearPages() {
    if (!edit_) return;
    store();
    edit_->OnClearPages();
    load();
}

void Cmearagepcblayers::OnConfirm() {
    if (!edit_) return;
    store();
    // Checked before anything else because the pages hold layer indices: after a change on the
    // board, the same index could mean another layer.
    if (edit_->layers_changed()) {
        ui::current_message_box().show(
            this,
            q(LookupText(lookup_, section, u"LAYERS_CHANGED",
                         u"The board's layers changed while this window was open. It now lists the current "
                         u"layers with empty pages: place them again and press OK.")),
            windowTitle(), ui::box_buttons::ok);
        // Reads the current layers and empties the pages, but leaves remove_old alone, so load
        // shows the user's tick again. The window stays open.
        edit_->rebuild();
        load();
        return;
    }
    // Unplaced layers matter just when the old ones are to be removed; otherwise no question is
    // asked.
    if (edit_->remove_old && edit_->unplaced_count() > 0) {
        const QString question =
            q(LookupText(lookup_, section, u"DELETE_UNPLACED",
                         u"%1 layer(s) on no page will be deleted too, with every old layer. Merge anyway?"))
                .arg(edit_->unplaced_count());
        // An answer other than yes returns with the pages as they were, so the user can go on
        // placing layers.
        if (ui::current_message_box().show(this, question, windowTitle(), ui::box_buttons::yes_no) != ui::id_yes)
            return;
    }
    edit_->merge();
    done(ui::id_ok);
}

// Replaces the default handling of OK, so that the button closes the window only when OnConfirm
// gets as far as done.
void Cmearagepcblayers::on_ok() { OnConfirm(); }

void Cmearagepcblayers::on_command(int id) {
    switch (id) {
    case id_to_page: OnMoveToPage(); break;
    case id_back: OnMoveBack(); break;
    case id_auto: OnAutoFill(); break;
    case id_clear: OnClearPages(); break;
    case id_plus:
    case id_minus: break;
    default: dlg_base::on_command(id);
    }
}

void Cmearagepcblayers::OnSize() {
    // Splits what the middle gap leaves into two equal halves. A frame 860 wide gives x = 400:
    // tabs from 0 to 400, the buttons from 410 to 450, the layer list from 460 to 860.
    const int x = (frameGeometry().width() - middle_gap_px) / 2;
    const int h = layer_list().height();
    tabs().setGeometry(0, 0, x, h);
    layer_list().setGeometry(x + middle_gap_px, 0, x, h);
    item(id_to_page)->setGeometry(x + button_inset_px, to_page_top_px, move_button_w_px, move_button_h_px);
    item(id_back)->setGeometry(x + button_inset_px, back_top_px, move_button_w_px, move_button_h_px);
    // Follows the new tab geometry, since the pages are laid out within it.
    tabs().LayoutPages(header_rows);
}

void Cmearagepcblayers::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and need no work here.
    if (event->spontaneous()) return;
    // Builds on the first show only; a later one keeps the pages and placements. OnSize comes
    // after it so that new pages get laid out too.
    if (!edit_) {
        build();
        load();
    }
    OnSize();
}

void Cmearagepcblayers::resizeEvent(QResizeEvent* event) {
    dlg_base::resizeEvent(event);
    OnSize();
}
