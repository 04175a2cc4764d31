// The layer panel: records, list rows, colouring of new layers and the
// commands on the selected row.
#include "shell/layers/layer_panel.h"

#include <QListWidgetItem>

#include <algorithm>
#include <numeric>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/select_color_dlg.h"
#include "services/gbk_text.h"
#include "services/ini_store.h"
#include "shell/view/board_redraw.h"
#include "shell/layers/layer_colours.h"
#include "tools/tool_host.h"
#include "tools/tool_manager.h"

namespace {

// The colour groups of the two pad layers, whatever their names.
constexpr char pads_colour_group[] = "nowpads";
constexpr char ready_pads_colour_group[] = "nowreadys";
constexpr char colour_section[] = "LS_COLOR_TYPE";
// Kinds the name groups leave alone; the type table colours them.
constexpr int32_t first_typed_kind = 11;
constexpr int32_t last_typed_kind = 60;

// Layers in this range skip the name groups in ColourNewLayer and are the typed layers
// ColoursInUse looks ahead for.
bool named_type_kind(int32_t kind) { return kind >= first_typed_kind && kind <= last_typed_kind; }

// Wider than named_type_kind by the found pads code: colour_by_type handles such a layer, while
// under recolour_new_layers it still goes by its name.
bool typed_kind(int32_t kind) {
    return (kind >= first_typed_kind && kind <= last_typed_kind) || kind == found_pads_type_code;
}

}  // namespace

// Connects the list's events to the panel. The lambdas capture this and the connections have no
// context object, so the panel must stay at its address and exist for as long as the list can send
// events.
layer_panel::layer_panel(CLayerListViewBox& list, links l) : list_(list), links_(std::move(l)) {
    CLayerListViewBox::links box;
    box.record = [this](int row) { return record(row); };
    box.layer_count = [this] { return count(); };
    box.types = links_.types;
    box.right_click = [this](int row) { OnRightClick(row); };
    box.left_up = [this](QPoint pos) { PickLayerColor(pos); };
    list_.set_links(std::move(box));
    QObject::connect(&list_, &ui::check_list::user_selection, [this](int) { OnLayerListSelChange(); });
    QObject::connect(&list_, &ui::check_list::check_changed, [this](int row) { OnLayerCheckChanged(row); });
    list_.set_double_click_hook([this](QPoint pos) { OnLayerListDblClk(pos); });
}

// Null for a row outside the records. The pointer leads into records_, so it holds only until the
// next ReloadLayerRecords.
const layer_para_ex* layer_panel::record(int row) const {
    if (row < 0 || row >= count()) return nullptr;
    return &records_[static_cast<std::size_t>(row)];
}

// A row must exist in the records and in the list, which can differ in length when only one was
// reloaded; otherwise the selection becomes -1, none.
void layer_panel::set_selected_row(int row) {
    if (row < 0 || row >= count() || row >= list_.count()) row = -1;
    selected_row_ = row;
    list_.setCurrentRow(row);
}

// Changes the panel's copy only; the caller has to tell boardcore with _setLayerDraw.
void layer_panel::set_record_visible(int row, int32_t on) {
    if (row >= 0 && row < count()) records_[static_cast<std::size_t>(row)].visible = on;
}

// The mode is sent as part of the whole record, so the other fields must be current when this is
// called.
void layer_panel::set_record_draw_mode(int row, int32_t mode) {
    if (row < 0 || row >= count()) return;
    layer_para_ex& r = records_[static_cast<std::size_t>(row)];
    r.extra_param = mode;
    core()._setLayerParaEx(work(), &r);
}

// Reads all layers anew into records_, names_ and labels_, which share one index. Pointers and
// references into the old records are invalid afterwards.
void layer_panel::ReloadLayerRecords() {
    const std::size_t before = records_.size();
    records_.clear();
    names_.clear();
    labels_.clear();
    void* const w = work();
    layer_para_ex r;
    // Boardcore's own cursor walks the layers and starts again after the 0.
    while (core()._getLayerParaEx(w, &r) != 0) {
        records_.push_back(r);
        names_.emplace_back(r.name ? r.name : "");
        labels_.emplace_back(r.label ? r.label : "");
    }
    // The texts are ours now: boardcore's buffers change with its next call.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // Set in a second pass because the vectors may move their strings while growing, and a
        // short string often keeps its characters inside the object, so a pointer taken earlier
        // could dangle.
        records_[i].name = names_[i].c_str();
        records_[i].label = labels_[i].c_str();
    }
    // On an emptied board the next layers all count as new, starting with row 0.
    if (records_.empty()) first_unregistered_ = 0;
    // Only a changed number of layers is reported; a rename or a new order passes silently.
    if (records_.size() != before && layer_count_changed) layer_count_changed();
}

void layer_panel::FillRows() {
    ReloadLayerRecords();
    while (list_.count() > 0) delete list_.takeItem(list_.count() - 1);
    for (int i = 0; i < count(); ++i) {
        const QString name = QString::fromStdU16String(GbkToWide(names_[static_cast<std::size_t>(i)]));
        auto* it = new QListWidgetItem(name);
        // Qt's own check flag is left out; the tick is kept through set_checked.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setToolTip(name);  // the row may show the name cut short
        list_.addItem(it);
        // The tick follows boardcore's draw flag, asked for each row, and not the record's visible
        // field.
        list_.set_checked(i, core()._getLayerDraw(work(), i));
    }
}

void layer_panel::RefillLayerList() {
    // Read before FillRows empties the list. What is kept is the row number, not the layer: with 5
    // layers left, row 3 stays 3 and row 7 becomes 0.
    int r = list_.currentRow();
    FillRows();
    if (links_.layout_panels) links_.layout_panels();
    if (r < 0 || r >= count()) r = 0;
    selected_row_ = r;
    list_.setCurrentRow(r);
}

// Unlike RefillLayerList this restores no current row; AfterReorder and RemoveSelectedLayer choose
// theirs once it has returned.
int layer_panel::ReloadLayerList() {
    FillRows();
    return count();
}

std::vector<uint32_t> layer_panel::ColoursInUse(int row) const {
    // The board's layers coloured before this one; a layer without a type
    // also keeps clear of the typed layers still to come, whose colours
    // their type rows decide. The two pad layers keep colours of their own.
    std::vector<uint32_t> in_use;
    const bool typed = named_type_kind(records_[static_cast<std::size_t>(row)].kind);
    for (int i = 2; i < count(); ++i) {
        const layer_para_ex& other = records_[static_cast<std::size_t>(i)];
        // Suppose rows 2 to 6, of which only 5 is typed: row 4 keeps clear of the colours of 2, 3
        // and 5. Were row 4 typed as well, it would avoid only 2 and 3.
        if (i < row || (i > row && !typed && named_type_kind(other.kind))) in_use.push_back(other.colour);
    }
    return in_use;
}

// Picks a colour for one new layer and sends the record only if a rule applied.
// recolour_new_layers takes precedence over colour_by_type; with neither set the layer keeps its
// colour and boardcore is not called.
void layer_panel::ColourNewLayer(int row) {
    layer_para_ex& r = records_[static_cast<std::size_t>(row)];
    bool send = false;
    if (recolour_new_layers) {
        send = true;
        if (links_.colours && (row <= 1 || !named_type_kind(r.kind))) {
            // Rows 0 and 1 are looked up under their fixed groups, other rows under their own
            // name. The record's present colour is the default when no group matches.
            const char* group = row == 0 ? pads_colour_group : row == 1 ? ready_pads_colour_group : r.name;
            r.colour = static_cast<uint32_t>(LayerColourByName(*links_.colours, group, static_cast<int32_t>(r.colour)));
        }
        // Relies on rows being coloured in ascending order, since ColoursInUse takes the rows
        // before this one as settled.
        if (row > 1) r.colour = DistinctLayerColour(r.colour, ColoursInUse(row));
    } else if (colour_by_type) {
        if (!typed_kind(r.kind)) return;
        send = true;
        if (links_.types) {
            const auto& rows = links_.types->rows;
            const auto it = std::find_if(rows.begin(), rows.end(),
                                         [&](const LayerTypeEntry& e) { return e.type_code == r.kind; });
            if (it != rows.end()) {
                const int32_t c = alternate_colours ? it->second_colour : it->colour;
                // A 0 in the type table leaves the layer's colour as it is; the record is still
                // sent, with colour2 set to match.
                if (c != 0) r.colour = static_cast<uint32_t>(c);
            }
        }
    }
    if (!send) return;
    r.colour2 = r.colour;
    core()._setLayerParaEx(work(), &r);
}

// Rows from first_unregistered_ on are the new ones: with the mark at 6 and 9 layers, rows 6, 7
// and 8 are coloured and the mark moves to 9. New layers must therefore stand at the end of the
// list.
void layer_panel::RegisterNewLayers() {
    void* const w = work();
    core()._setDrawPart(w, 1, 1);
    core()._setDrawPart(w, 0, 0);
    // Must come before the colouring, which works on the reloaded records, and may set the mark
    // back to 0 on an empty board.
    RefillLayerList();
    for (int i = first_unregistered_; i < count(); ++i) ColourNewLayer(i);
    first_unregistered_ = count();
    if (links_.layout_panels) links_.layout_panels();
    list_.setCurrentRow(0);
    selected_row_ = 0;
    if (!keep_view) FitViewToBoard();
}

// Takes the view home even when keep_view is set, because _drawHome is called here directly.
void layer_panel::RefreshAfterLayerChange() {
    RegisterNewLayers();
    // The pads-from-image window's own scale comes with that window.
    core()._drawHome(work());
    RedrawSequence();
    if (links_.repaint_board_view) links_.repaint_board_view();
    if (links_.focus_board_view) links_.focus_board_view();
    if (links_.layout_panels) links_.layout_panels();
}

void layer_panel::SyncLayerList() {
    // Undo and redo can bring a removed layer back or take it out again.
    if (core()._getLayerNum(work()) != count()) {
        // With differing counts the rows no longer pair up with the records, so the list is
        // rebuilt instead of compared.
        RefillLayerList();
        list_.viewport()->repaint();
        return;
    }
    ::SyncLayerList(core(), work(), records_, [this] { list_.viewport()->repaint(); });
}

// Takes the view home, then puts the cursor and the snap point on the middle of the drawing: a box
// of 0, 0, 100, 60 gives the centre 50, 30.
void layer_panel::FitViewToBoard() {
    void* const w = work();
    core()._drawHome(w);
    double box[4] = {0, 0, 0, 0};
    core()._getPCBDrawLayRect(w, box);
    geo_point centre{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    geo_point scratch = centre;  // boardcore takes its input as scratch
    int32_t xy[2] = {0, 0};
    core()._LPtoDPex(w, &scratch, xy, 1);
    if (links_.host) links_.host->MoveCursorToViewPoint({xy[0], xy[1]});
    if (links_.tools) {
        // Uses centre in board coordinates, not scratch, which the conversion may have
        // overwritten.
        links_.tools->last_snap_point = centre;
        links_.tools->RedrawBoard();
    }
    if (links_.view_fitted) links_.view_fitted();
}

void layer_panel::RedrawSequence() {
    if (links_.tools) links_.tools->RedrawBoard();
}

// Stores a picked colour under the layer's name group and, for a kind other than 0, under the kind
// as well: kind 12 goes to "tp_12". The row must be valid; it is not checked here.
void layer_panel::RememberLayerColour(int row) {
    const layer_para_ex& r = records_[static_cast<std::size_t>(row)];
    if (!links_.colours) return;
    const char* group = row == 0 ? pads_colour_group : row == 1 ? ready_pads_colour_group : r.name;
    StoreLayerColourByName(*links_.colours, group, static_cast<int32_t>(r.colour));
    if (r.kind != 0)
        links_.colours->WriteInt(colour_section, "tp_" + std::to_string(r.kind), static_cast<int32_t>(r.colour));
}

void layer_panel::PickLayerColor(QPoint pos) {
    const int r = list_.currentRow();
    if (r < 0 || r >= count()) {
        if (links_.focus_board_view) links_.focus_board_view();
        return;
    }
    const QRect row = list_.item_rect(r);
    const int h = row.height();
    // For a row at left 0, top 40 and 20 high, the swatch covers x 15 to 32 and y 41 to 58. A
    // release outside it only passes the focus to the board view.
    const QRect swatch(row.left() + 15, row.top() + 1, h - 2, h - 2);  // (l+15, t+1) to (l+13+h, b-1)
    if (!swatch.contains(pos)) {
        if (links_.focus_board_view) links_.focus_board_view();
        return;
    }
    if (!links_.pick_colour) return;
    // A reference into records_, held while the picker is open, so the records must not be
    // reloaded before it closes.
    layer_para_ex& rec = records_[static_cast<std::size_t>(r)];
    const QString caption = QStringLiteral("Select Color : ") + QString::fromStdU16String(GbkToWide(rec.name));
    const QPoint at = list_.viewport()->mapToGlobal(pos) + picker_offset_from_pointer;
    const std::optional<uint32_t> chosen = links_.pick_colour(at, caption, rec.colour);
    if (!chosen) return;
    rec.colour = *chosen;
    rec.colour2 = *chosen;
    core()._setLayerParaEx(work(), &rec);
    list_.viewport()->repaint();
    RedrawSequence();
    RememberLayerColour(r);
}

// Makes the list's row the current layer, then sends boardcore the ticks that differ from the
// records. AfterReorder and RemoveSelectedLayer set selected_row_ beforehand, so for them only a
// differing tick causes the redraw.
void layer_panel::OnLayerListSelChange() {
    const int before = selected_row_;
    const int r = list_.currentRow();
    selected_row_ = r;
    core()._setCurLayer(work(), r);
    bool changed = r != before;
    for (int i = 0; i < count() && i < list_.count(); ++i) {
        layer_para_ex& rec = records_[static_cast<std::size_t>(i)];
        const int32_t checked = list_.is_checked(i) ? 1 : 0;
        // Any non-zero visible counts as shown, so a record holding 2 matches a ticked row and is
        // not sent again.
        if (checked == (rec.visible != 0 ? 1 : 0)) continue;
        rec.visible = checked;
        core()._setLayerDraw(work(), i, checked);
        changed = true;
    }
    if (changed) RedrawSequence();
}

void layer_panel::OnLayerCheckChanged(int row) {
    // A tick shows the layer and an untick hides it at once: waiting for the
    // next selection change left a hidden layer on the board in the meantime.
    if (row < 0 || row >= count() || row >= list_.count()) return;
    layer_para_ex& rec = records_[static_cast<std::size_t>(row)];
    const int32_t checked = list_.is_checked(row) ? 1 : 0;
    if (checked == (rec.visible != 0 ? 1 : 0)) return;
    rec.visible = checked;
    core()._setLayerDraw(work(), row, checked);
    RedrawSequence();
}

void layer_panel::OnLayerListDblClk(QPoint pos) {
    const int r = list_.currentRow();
    if (r < 0 || r >= count()) {
        if (links_.focus_board_view) links_.focus_board_view();
        return;
    }
    const QRect row = list_.item_rect(r);
    const int h = row.height();
    const int right = row.left() + row.width();
    // For a row from x 0, 200 wide and 20 high, x 179 to 201 counts as the square, where a double
    // click leaves visibility alone.
    const bool in_square = pos.x() >= right - h - 1 && pos.x() <= right + 1 && pos.y() >= row.top() - 4;
    if (!in_square) {
        // Elsewhere the double click shows this layer alone. Tick, record and boardcore flag
        // change together, so the next selection change finds no difference to send.
        for (int i = 0; i < count() && i < list_.count(); ++i) {
            const bool on = i == r;
            list_.set_checked(i, on);
            records_[static_cast<std::size_t>(i)].visible = on ? 1 : 0;
            core()._setLayerDraw(work(), i, on ? 1 : 0);
        }
    }
    RedrawSequence();
    if (links_.focus_board_view) links_.focus_board_view();
}

// Shows the layer in either case, but flips its edit flag only while the edit centre is closed.
void layer_panel::OnRightClick(int row) {
    if (row < 0 || row >= count()) return;
    layer_para_ex& rec = records_[static_cast<std::size_t>(row)];
    rec.visible = 1;
    core()._setLayerDraw(work(), row, 1);
    if (!(links_.tools && links_.tools->edit_centre_open)) {
        rec.editable = rec.editable ? 0 : 1;
        core()._setLayerEdit(work(), row, rec.editable);
    }
    RedrawSequence();
}

// Sends the order prepared in order_ and rebuilds the list from boardcore's answer. The rebuild
// loses the current row, so the moved layer's new row is set after it.
void layer_panel::AfterReorder(int new_row) {
    void* const w = work();
    core()._reOrderLayers(w, order_.data());
    ReloadLayerList();
    list_.setCurrentRow(new_row);
    selected_row_ = list_.currentRow();
    core()._EDIT_canUnDoReDo(w, nullptr, nullptr);
    if (links_.host) links_.host->UpdateUndoRedoItems();
    OnLayerListSelChange();
}

namespace {

// 1 to n, then the zeros that end the list.
std::vector<int32_t> identity_order(int n) {
    // Entry i holds the layer that goes to row i, counted from 1 so that 0 is free to end the
    // list: four layers give 1 2 3 4 and then zeros.
    std::vector<int32_t> order(static_cast<std::size_t>(n) + layer_panel::order_list_padding, 0);
    std::iota(order.begin(), order.begin() + n, 1);
    return order;
}

}  // namespace

void layer_panel::MoveLayerUpDown(bool up) {
    const int r = list_.currentRow();
    selected_row_ = r;
    const int n = count();
    int other = 0;
    if (up) {
        // The first movable row has nowhere to go up to; a current row of -1, no selection, is
        // turned away here too.
        if (r < first_movable_row + 1 || r >= n) return;
        other = r - 1;
    } else {
        if (r < first_movable_row || r + 1 >= n) return;
        other = r + 1;
    }
    order_ = identity_order(n);
    // Moving row 4 of 6 up gives 1 2 3 5 4 6, and the layer is selected again at row 3.
    std::swap(order_[static_cast<std::size_t>(r)], order_[static_cast<std::size_t>(other)]);
    AfterReorder(other);
}

void layer_panel::MoveLayerToEnd(bool up) {
    const int r = list_.currentRow();
    selected_row_ = r;
    const int n = count();
    order_ = identity_order(n);
    auto at = [this](int i) { return order_.begin() + i; };
    int new_row = 0;
    if (up) {
        if (r < first_movable_row + 1 || r >= n) return;
        // The layers passed over shift by one and keep their order: with 6 layers, a first movable
        // row of 2 and r = 4, the order becomes 1 2 5 3 4 6. The range test has to come first, or
        // at(r) could lie outside the list.
        std::rotate(at(first_movable_row), at(r), at(r + 1));
        new_row = first_movable_row;
    } else {
        if (r < first_movable_row || r + 1 >= n) return;
        // The same towards the end: r = 2 of 6 layers gives 1 2 4 5 6 3.
        std::rotate(at(r), at(r + 1), at(n));
        new_row = n - 1;
    }
    AfterReorder(new_row);
}

// Changes boardcore's flags only; the reload then brings the records and the ticks into line.
void layer_panel::ShowAllLayers() {
    for (int i = 0; i < count(); ++i) core()._setLayerDraw(work(), i, 1);
    ReloadLayerList();
}

void layer_panel::ShowOnlySelectedLayer() {
    const int r = list_.currentRow();
    // Without a current row r is -1 and matches no layer, so all of them are hidden.
    for (int i = 0; i < count(); ++i) core()._setLayerDraw(work(), i, i == r ? 1 : 0);
    ReloadLayerList();
}

void layer_panel::ToggleAllLayersEditable() {
    void* const w = work();
    core()._EDIT_sellectClear(w);
    if (links_.tools) {
        links_.tools->selected_count = 0;
        links_.tools->ReloadEditCentreObjects();
    }
    // Gives every layer the same flag instead of flipping each one, so mixed layers end up alike;
    // the flag is turned afterwards for the next call.
    for (int i = 0; i < count(); ++i) {
        records_[static_cast<std::size_t>(i)].editable = all_layers_edit_;
        core()._setLayerEdit(w, i, all_layers_edit_);
    }
    all_layers_edit_ = all_layers_edit_ ? 0 : 1;
    ReloadLayerList();
}

void layer_panel::RemoveSelectedLayer() {
    const int r = list_.currentRow();
    selected_row_ = r;
    // Rows before first_movable_row cannot be removed, nor can anything when no row is current.
    if (r < first_movable_row || r >= count()) return;
    RemoveLayerAsUserStep(core(), work(), r);
    ReloadLayerList();
    // The row above the removed one becomes current, set after the reload because that rebuilds
    // the list.
    list_.setCurrentRow(r - 1);
    selected_row_ = list_.currentRow();
    if (links_.tools) links_.tools->Redraw();
    SyncLayerList();
    if (links_.host) links_.host->UpdateUndoRedoItems();
    OnLayerListSelChange();
}

// The step function is optional in the export table: where its pointer is null, the plain removal
// is used.
void RemoveLayerAsUserStep(const BoardcoreExportTable& core, void* work, int layer) {
    if (core._removeLayerStep)
        core._removeLayerStep(work, layer);
    else
        core._removeLayer(work, layer);
}

// The picker keeps both pointers, so the owner and a given table must exist whenever it is called.
// A null table means the one LayerTypeTable() returns.
layer_colour_picker SelectColorDlgPicker(QWidget* owner, const layer_type_table* types) {
    return [owner, types](QPoint at, const QString& caption, uint32_t start) -> std::optional<uint32_t> {
        return SelectColour(owner, caption, at, start, types ? *types : LayerTypeTable());
    };
}
