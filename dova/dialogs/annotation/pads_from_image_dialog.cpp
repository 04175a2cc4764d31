/*
 * Runs the modeless window in which pads, control points and a gerber file are made from a scanned
 * board picture. The picture, its colour classes, the mask and the control points live in state_,
 * while mode, pad size, angle and cursor live in the tool manager's image_pad, which the window
 * shares with the tool. SyncState copies the settings and the tool's values into state_, so it
 * runs before state_ is given a click, key, colour pick or new picture. Template work has a fixed
 * order: prepare the mask, draw the board selection into it, collect its pixels, then fit those to
 * the picture by key.
 */
#include "dialogs/annotation/pads_from_image_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialogs/annotation/image_pad_output.h"
#include "dialogs/annotation/pad_image_file.h"
#include "dialogs/layers/folder_memory.h"
#include "dialogs/pads/edit_emit.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "tools/plane_geometry.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_GetPadsFromImage;
namespace fs = std::filesystem;

// Section under which the window's translated texts are looked up.
constexpr char16_t section[] = u"CDialog_GetPadsFromImage";
constexpr std::string_view main_section = "DOVA_MAIN";

// The captions are the built-in texts, which the constructor hands to the translation. Rows whose
// last field is true are hidden, yet the quantum edit among them is still read before each colour
// pick.
constexpr ui::control_row rows[] = {
    {1, control_kind::push, "确定", dlu_rect{10, 272, 40, 14}, 0, true},
    {2, control_kind::push, "取消", dlu_rect{56, 272, 40, 14}, 0, true},
    {dlg::id_import, control_kind::push, "导入图片", dlu_rect{8, 12, 80, 14}},
    {dlg::id_gerber, control_kind::push, "输出gbr", dlu_rect{120, 232, 52, 14}},
    {dlg::id_dpi, control_kind::combo, "", dlu_rect{28, 44, 56, 14}},
    {-1, control_kind::static_text, "DPI", dlu_rect{8, 46, 18, 8}},
    {dlg::id_rotate_unused, control_kind::push, "旋转", dlu_rect{102, 272, 40, 14}, 0, true},
    {dlg::id_angle, control_kind::edit, "", dlu_rect{72, 232, 44, 13}},
    {dlg::id_grid, control_kind::combo, "", dlu_rect{116, 44, 56, 14}},
    {-1, control_kind::static_text, "宽度", dlu_rect{88, 46, 26, 8}},
    {dlg::id_save_points, control_kind::push, "保存", dlu_rect{8, 80, 52, 14}},
    {dlg::id_load_points, control_kind::push, "导入", dlu_rect{64, 80, 52, 14}},
    {dlg::id_corners, control_kind::push, "四角点", dlu_rect{8, 98, 52, 14}},
    {dlg::id_perimeter, control_kind::push, "周边点", dlu_rect{64, 98, 52, 14}},
    {dlg::id_all_points, control_kind::push, "所有点", dlu_rect{120, 98, 52, 14}},
    {dlg::id_check, control_kind::push, "逐个检查", dlu_rect{120, 80, 52, 14}},
    {dlg::id_rect, control_kind::push, "矩形", dlu_rect{8, 134, 52, 14}},
    {dlg::id_obround, control_kind::push, "椭圆", dlu_rect{64, 134, 52, 14}},
    {dlg::id_round, control_kind::push, "圆形", dlu_rect{120, 134, 52, 14}},
    {dlg::id_copy, control_kind::push, "复制", dlu_rect{8, 152, 52, 14}},
    {dlg::id_move_step, control_kind::push, "移动 1", dlu_rect{8, 202, 80, 14}},
    {dlg::id_rotate_step, control_kind::push, "旋转 90", dlu_rect{92, 202, 80, 14}},
    {dlg::id_equidistant, control_kind::push, "等距添加", dlu_rect{64, 170, 52, 14}},
    {dlg::id_search, control_kind::push, "搜索同类", dlu_rect{64, 152, 52, 14}},
    {-1, control_kind::group_box, "", dlu_rect{4, 2, 172, 30}},
    {-1, control_kind::group_box, "格栅", dlu_rect{4, 68, 172, 50}},
    {-1, control_kind::group_box, "", dlu_rect{4, 222, 172, 28}},
    {-1, control_kind::group_box, "", dlu_rect{6, 164, 168, 24}},
    {-1, control_kind::group_box, "格栅定义", dlu_rect{4, 34, 172, 30}},
    {-1, control_kind::group_box, "添加焊盘", dlu_rect{4, 122, 172, 68}},
    {-1, control_kind::group_box, "调整步长", dlu_rect{4, 192, 172, 28}},
    {-1, control_kind::group_box, "", dlu_rect{0, 0, 0, 0}},
    {dlg::id_copies, control_kind::edit, "", dlu_rect{8, 171, 52, 13}},
    {dlg::id_save_picture, control_kind::push, "图片保存", dlu_rect{92, 12, 80, 14}},
    {dlg::id_find_again, control_kind::push, "再查找", dlu_rect{120, 152, 52, 14}, 0, true},
    {dlg::id_angle_label, control_kind::static_text, "输出调整角度", dlu_rect{8, 234, 62, 8}},
    {dlg::id_colour_test, control_kind::push, "test_color", dlu_rect{10, 250, 44, 14}, 0, true},
    {dlg::id_quantum, control_kind::edit, "", dlu_rect{58, 250, 30, 13}, 0, true},
    {dlg::id_test_a, control_kind::edit, "", dlu_rect{92, 250, 30, 13}, 0, true},
    {dlg::id_test_b, control_kind::edit, "", dlu_rect{126, 250, 26, 13}, 0, true},
};
constexpr ui::dialog_template pads_template{dlg::template_id, "Pad Image...", {0, 0, 180, 254}, rows};

// Fills the grid combo in this order, so the position of "1 Inch" has to agree with grid_inch_row,
// which is compared with the selected row.
constexpr std::array<const char*, 2> grid_names{"10 mm", "1 Inch"};
constexpr int grid_inch_row = 1;
// A stored pitch this close to an inch is one inch [inches].
constexpr double grid_inch_tolerance = 0.01;
// Also stands in when there are no settings. It has to stay the second entry of image_dpis,
// because the constructor selects row 1 for it.
constexpr int fallback_dpi = 600;

// The leading decimal number of a text; none gives 0.
double LeadingNumber(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    // Text after the number is ignored, so "12.5x" gives 12.5. strtod also accepts "inf" and "nan"
    // and overflows to infinity; these become 0.
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

std::string Narrow(std::u16string_view s) { return WideToGbk(s); }

// Paths travel as GBK bytes but are opened as UTF-16, so Chinese names do not depend on the
// system's own byte encoding.
fs::path FilePath(const std::string& gbk) {
    const std::u16string wide = GbkToWide(gbk);
    return fs::path(wide);
}

QString Q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

}  // namespace

CDialog_GetPadsFromImage::CDialog_GetPadsFromImage(pads_from_image_links links, QWidget* parent)
    : dlg_base(pads_template, parent),
      links_(std::move(links)),
      state_([](const std::string& path, std::string& error) {
          // state_ gets its file reader as a callback: it passes a GBK path and takes back a
          // picture or an error text.
          pad_image_load load = LoadPadImage(FilePath(path));
          error = load.error;
          return std::move(load.image);
      }) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, links_.lookup);
    auto* dpis = static_cast<QComboBox*>(item(id_dpi));
    for (int d : image_dpis) dpis->addItem(QString::number(d));
    int row = -1;
    // The combo was filled in the order of image_dpis, so the array index is the row: 1200 gives
    // row 3. No match leaves -1.
    for (std::size_t i = 0; i < image_dpis.size(); ++i)
        if (image_dpis[i] == dpi()) row = int(i);
    if (row < 0) {
        // A resolution the list does not offer is taken as 600.
        if (links_.settings) links_.settings->img_dpi = fallback_dpi;
        row = 1;
    }
    dpis->setCurrentIndex(row);
    auto* grid = static_cast<QComboBox*>(item(id_grid));
    for (const char* g : grid_names) grid->addItem(QString::fromLatin1(g));
    const bool inch = std::fabs(grid_pitch() - 1.0) <= grid_inch_tolerance;
    // The stored pitch is written back as exactly one of the two offered values, so later reads
    // meet nothing in between: 1.005 becomes 1.0, and 0.5 becomes 10 mm.
    if (links_.settings) links_.settings->img_grid = inch ? 1.0 : inch_10mm;
    grid->setCurrentIndex(inch ? grid_inch_row : 0);
    // activated fires for a choice by the user and not for setCurrentIndex, so filling the combos
    // above does not write to the settings file.
    connect(dpis, &QComboBox::activated, this, [this] { StoreDpiAndGrid(); });
    connect(grid, &QComboBox::activated, this, [this] { StoreDpiAndGrid(); });
    if (links_.tools) tools().image_pad_window = this;
    ShowSteps();
}

CDialog_GetPadsFromImage::~CDialog_GetPadsFromImage() {
    // Another window may have registered itself since, so the pointer is cleared only while it
    // still names this one.
    if (links_.tools && tools().image_pad_window == this) tools().image_pad_window = nullptr;
}

// At least 1, because the value is used as a divisor, for example in the zoom factor after an
// import.
int CDialog_GetPadsFromImage::dpi() const { return links_.settings ? std::max(1, links_.settings->img_dpi) : fallback_dpi; }

double CDialog_GetPadsFromImage::grid_pitch() const { return links_.settings ? links_.settings->img_grid : 1.0; }

// Needs links_.tools, which callers test first. The reference is to the tool's live state, so a
// write through it is seen by the tool at once, even from a const method.
dova::tools::image_pad_state& CDialog_GetPadsFromImage::pad() const { return tools().image_pad; }

std::u16string CDialog_GetPadsFromImage::Text(std::u16string_view sec, std::u16string_view key,
                                              std::u16string_view def) const {
    return LookupText(links_.lookup, sec, key, def);
}

void CDialog_GetPadsFromImage::FocusBoardView() {
    if (links_.focus_board_view) links_.focus_board_view();
}

// The full refresh, layer list included. RedrawBoard below is the lighter one, used where only the
// board's contents or the view changed.
void CDialog_GetPadsFromImage::Redraw() {
    if (!links_.tools) return;
    tools().Redraw();
    tools().host().SyncLayerList();
}

void CDialog_GetPadsFromImage::RedrawBoard() {
    if (links_.tools) tools().RedrawBoard();
}

// Callers set pad().mode before this, so the tool starts in the wanted mode. The command route is
// preferred; the tool is activated directly only when no command handler is linked.
void CDialog_GetPadsFromImage::RunImagePadTool() {
    if (links_.do_command) links_.do_command(image_pads_command);
    else if (links_.tools) tools().activate_tool_for(image_pads_command);
}

void CDialog_GetPadsFromImage::ShowMessage(QWidget* owner, std::u16string_view text, std::u16string_view caption) {
    ui::current_message_box().show(owner, Q(text), Q(caption), ui::box_buttons::ok);
}

// Every classification reads the quantum afresh from its (hidden) edit.
void CDialog_GetPadsFromImage::RefreshQuantum() {
    state_.picture.quantum = QuantumFromText(text(id_quantum).toStdString());
}

// The picture, the check mode and the pad rows work at the window's DPI and
// on the tool's mode and pad parameters.
void CDialog_GetPadsFromImage::SyncState() {
    state_.picture.dpi = dpi();
    state_.grid_pitch = grid_pitch();
    RefreshQuantum();
    // Without a tool manager, mode and pad keep the values they had.
    if (!links_.tools) return;
    // Copied one way only: whatever changes state_.mode or state_.pad is overwritten here at the
    // next sync, so lasting changes belong in pad().
    const dova::tools::image_pad_state& p = pad();
    state_.mode = p.mode;
    state_.pad.width = p.width;
    state_.pad.height = p.height;
    state_.pad.angle = p.angle;
    state_.pad.shape_code = p.shape;
    state_.pad.gap_total = p.gap;
    state_.pad.count = p.count;
}

// --- Picture ---

void CDialog_GetPadsFromImage::LoadImageFile(const QString& path) {
    const std::string gbk = WideToGbk(path.toStdU16String());
    // The picture's DPI and quantum are brought up to date before the new picture comes in.
    SyncState();
    const std::string error = state_.LoadPicture(gbk);
    if (!error.empty()) ShowMessage(nullptr, GbkToWide(error), u"ERROR");
    // The file name: behind the last separator (one in the first place does not count).
    const std::u16string wide = path.toStdU16String();
    const std::size_t cut = wide.find_last_of(u"/\\");
    // "C:\scan\top.bmp" gives the title "top.bmp", while "/top.bmp" is shown whole.
    setWindowTitle(Q(cut == std::u16string::npos || cut == 0 ? wide : wide.substr(cut + 1)));
}

void CDialog_GetPadsFromImage::ClearColorClasses() { state_.picture.ClearColorClasses(); }

void CDialog_GetPadsFromImage::OnBnClickedImportImage() {
    const std::optional<QString> chosen = ui::current_file_dialogs().open_file(
        this, QStringLiteral("Open Image File"), QString(),
        QStringLiteral("Image Files(*.jpg,*.bmp) (*.JPG *.jpg *.bmp *.png);;All Files (*)"));
    if (chosen && !chosen->isEmpty()) {
        LoadImageFile(*chosen);
        // The marked colours were picked on the previous picture and mean nothing on the new one.
        ClearColorClasses();
    }
    // One picture pixel per screen pixel, also after Cancel. The view
    // mirrors by itself, so both sides set the scale the same way.
    if (links_.tools) tools().boardcore()._zoom(tools().work(), 1.0 / dpi(), -1, -1);
    RedrawBoard();
    FocusBoardView();
}

// Gives the picture as a QImage, or null while the window is hidden or has no picture. The QImage
// wraps the bytes of state_.picture.image without copying them, so the pointer is good only until
// that picture is replaced.
const QImage* CDialog_GetPadsFromImage::UnderPicture() {
    if (!isVisible() || !state_.picture.image) return nullptr;
    const image24& image = *state_.picture.image;
    // A new buffer address or size tells that the picture was replaced, and only then is the
    // wrapper rebuilt. Colours painted in place need no rebuild, since the wrapper has no pixels
    // of its own.
    if (under_bytes_ != image.bytes.data() || under_.width() != image.width || under_.height() != image.height) {
        under_ = QImage(image.bytes.data(), image.width, image.height, qsizetype(image.stride), QImage::Format_BGR888);
        under_bytes_ = image.bytes.data();
    }
    return &under_;
}

void CDialog_GetPadsFromImage::PickColorsAtPoint(geo_point p, bool white) {
    // Brings in the quantum, which decides how many neighbouring colours one pick takes: at
    // quantum 10 the byte values 120 to 129 share level 12 and are marked together.
    SyncState();
    if (state_.PickAt(p, white)) Redraw();
}

void CDialog_GetPadsFromImage::PickColorsInRect(const double* box, bool white) {
    SyncState();
    if (state_.PickIn(box, white)) Redraw();
}

void CDialog_GetPadsFromImage::ReloadPadImageAndClearColors() {
    // Picking paints black and white into the pixels themselves, so getting the scanned colours
    // back takes a fresh read. The classes are emptied afterwards so that marks and picture agree.
    const std::string error = state_.ReloadPicture();
    if (!error.empty()) ShowMessage(nullptr, GbkToWide(error), u"ERROR");
    ClearColorClasses();
}

void CDialog_GetPadsFromImage::ShowLineAngle(geo_point a, geo_point b) {
    char buffer[64];
    // Three decimals, so 1.23456 is shown as 1.235. The edit is also the input of the gerber
    // output, which reads this rounded number back as its angle.
    std::snprintf(buffer, sizeof buffer, "%.3f", dova::tools::LineAngleDeg(a, b));
    set_text(id_angle, QString::fromLatin1(buffer));
}

void CDialog_GetPadsFromImage::OnColourTest() {
    // The hidden edits are read, with no effect.
    (void)LeadingNumber(text(id_quantum));
    (void)LeadingNumber(text(id_test_b));
    (void)LeadingNumber(text(id_test_a));
    // Read afresh so that the counts are those of the scan and not of pixels painted by earlier
    // picks or posterised by an earlier test.
    const std::string error = state_.ReloadPicture();
    if (!error.empty()) ShowMessage(nullptr, GbkToWide(error), u"ERROR");
    if (!state_.picture.image) return;
    const colour_counts c = CountColours(*state_.picture.image);
    std::printf("pixColorNum:%d\r\npixColorRR:%d\r\npixColorGG:%d\r\npixColorBB:%d\r\n", c.colours, c.first, c.second,
                c.third);
    // Done after counting, because it leaves at most six values per byte: 137 becomes 100 and 255
    // becomes 250.
    Posterise(*state_.picture.image);
    Redraw();
}

void CDialog_GetPadsFromImage::OnSavePicture() {
    if (!state_.picture.image) return;
    const std::string folder = GetReadGerberPath();
    // The folder is kept as UTF-16LE text ending in two zero characters.
    std::u16string wide;
    // Two bytes form one character, so an odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < folder.size(); i += 2) {
        // Low byte first: 43 00 3A 00 in hex reads as "C:". The cast to an unsigned byte keeps
        // values from 0x80 up from being sign-extended into the high byte.
        const char16_t c = char16_t(std::uint8_t(folder[i]) | std::uint8_t(folder[i + 1]) << 8);
        if (c == 0) break;
        wide.push_back(c);
    }
    const std::optional<QString> chosen = ui::current_file_dialogs().save_file(
        parentWidget(), QStringLiteral("Save bmp"), Q(wide), QStringLiteral("Bmp Files (*.bmp)"));
    if (!chosen || chosen->isEmpty()) return;
    // "board" becomes "board.bmp", but "board.png" is kept and then written as PNG, since
    // SavePadImage takes the format from the extension.
    const std::string name = WithExtension(WideToGbk(chosen->toStdU16String()), ".bmp");
    if (!SavePadImage(FilePath(name), *state_.picture.image))
        ShowMessage(this, Text(section, u"picnotsaved", u"The picture could not be saved."), u"ERROR");
}

// --- DPI and grid ---

void CDialog_GetPadsFromImage::StoreDpiAndGrid() {
    // The DPI is taken from the text of the combo, the pitch from its row. Text that is not a
    // number gives 0, which dpi() raises to 1.
    const int d = text(id_dpi).left(1000).toInt();
    const double pitch = cur_sel(id_grid) == grid_inch_row ? 1.0 : inch_10mm;
    // The settings serve the running program; the same two values go to the settings file below
    // for the next start.
    if (links_.settings) {
        links_.settings->img_dpi = d;
        links_.settings->img_grid = pitch;
    }
    if (links_.env) {
        links_.env->WriteInt(main_section, "img_dpi", d);
        // Six decimals, as the settings file has always held it.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", pitch);
        links_.env->WriteString(main_section, "img_grid", buffer);
    }
    Redraw();
    FocusBoardView();
}

// --- Pad rows and steps ---

void CDialog_GetPadsFromImage::ShowSteps() {
    if (!links_.tools) return;
    dova::tools::image_pad_state& p = pad();
    char buffer[128];
    // The caption is put together in GBK because snprintf works on bytes, and is turned back to
    // UTF-16 for the button.
    const std::string move = Narrow(Text(section, u"move", u"移动"));
    // The index is clamped, so a step outside the table shows the nearest end instead of reading
    // past the array.
    std::snprintf(buffer, sizeof buffer, "%s%.1f ", move.c_str(),
                  move_steps[std::size_t(std::clamp<int>(p.move_step, 0, int(move_steps.size()) - 1))]);
    set_text(id_move_step, Q(GbkToWide(buffer)));
    const std::string rotate = Narrow(Text(section, u"rotate", u"旋转"));
    std::snprintf(buffer, sizeof buffer, "%s %d ", rotate.c_str(),
                  rotate_steps[std::size_t(std::clamp<int>(p.turn_step, 0, int(rotate_steps.size()) - 1))]);
    set_text(id_rotate_step, Q(GbkToWide(buffer)));
}

void CDialog_GetPadsFromImage::OnMoveStep() {
    // The index lives in the tool's state and ShowSteps only displays it, so it has to be advanced
    // before the caption is refreshed. Ctrl+S comes here too, as Ctrl+R does to OnRotateStep.
    if (links_.tools) pad().move_step = NextStepIndex(pad().move_step, move_steps.size());
    ShowSteps();
    FocusBoardView();
}

void CDialog_GetPadsFromImage::OnRotateStep() {
    if (links_.tools) pad().turn_step = NextStepIndex(pad().turn_step, rotate_steps.size());
    ShowSteps();
    FocusBoardView();
}

void CDialog_GetPadsFromImage::SetImagePadShape(int type) {
    if (!links_.tools) return;
    const pad_size_keys keys = PadSizeKeys(type);
    // The defaults remain when there is no settings file or the shape has no keys. AddImagePadRow
    // stores sizes through the same key table, so the size last placed is offered again.
    int w = keys.default_width, h = keys.default_height;
    if (links_.env && !keys.width.empty()) {
        w = links_.env->GetInt(Narrow(pad_size_section), Narrow(keys.width), w);
        h = links_.env->GetInt(Narrow(pad_size_section), Narrow(keys.height), h);
    }
    // The stored sizes are turned into pad parameters at the current DPI, so a DPI chosen later
    // does not reach them until a shape is selected again.
    const image_pad_params params = PadParamsForShape(type, dpi(), w, h);
    dova::tools::image_pad_state& p = pad();
    p.mode = type;
    p.width = params.width;
    p.height = params.height;
    p.angle = params.angle;
    p.gap = params.gap_total;
    p.count = params.count;
    p.shape = params.shape_code;
    RunImagePadTool();
}

void CDialog_GetPadsFromImage::AddImagePadRow(geo_point at) {
    if (!links_.tools) return;
    SyncState();
    // The shape code is kept as a floating-point number. Adding 0.1 before truncating keeps a
    // value such as 2.99 from turning into 2: it gives 3.09 and so 3.
    const int k = int(state_.pad.shape_code + 0.1);
    if (links_.env && k >= 1 && k <= 3) {
        // Shape codes 1 to 3 correspond to the types 11 to 13 of the key table. Other codes have
        // no remembered size and are placed without storing one.
        const pad_size_keys keys = PadSizeKeys(10 + k);
        const std::array<int, 2> size = RememberedPadSize(state_.pad, dpi());
        links_.env->WriteInt(Narrow(pad_size_section), Narrow(keys.width), size[0]);
        links_.env->WriteInt(Narrow(pad_size_section), Narrow(keys.height), size[1]);
    }
    dova::tools::tool_manager& m = tools();
    const BoardcoreExportTable& core = m.boardcore();
    // Each pad of the row is added by a call of its own. Drawing is left to the caller, so a long
    // row costs one redraw.
    for (const image_pad& one : ImagePadRow(state_.pad, at)) {
        m.MakeLayersOfEmptyBoard();
        // boardcore takes the doubles as points, two at a time.
        std::vector<geo_point> points((one.data.size() + 1) / 2);
        // The point count is rounded up so that an odd number of doubles is not cut short: five
        // doubles need three points.
        std::memcpy(static_cast<void*>(points.data()), one.data.data(), one.data.size() * sizeof(double));
        // The selected layer row travels with 10 added, so row 0 is passed as 10. OnEquidistant
        // passes 2 in the same place to arrange copies instead.
        core._EDIT_bmp_gbr_add(m.work(), m.host().SelectedLayerRow() + 10, points.data(), one.count, one.kind,
                               m.add_polarity ? 1 : 0);
        m.host().UpdateUndoRedoItems();
    }
}

void CDialog_GetPadsFromImage::OnEquidistant() {
    bool number = false;
    // The whole text has to be a number: empty text, "3x" or a count of 0 or less adds nothing,
    // and only the focus returns to the board.
    const int n = text(id_copies).trimmed().toInt(&number);
    if (number && n > 0 && links_.tools) {
        dova::tools::tool_manager& m = tools();
        m.MakeLayersOfEmptyBoard();
        // The copy count travels in the first four bytes of the value
        // record, which boardcore reads as one point.
        geo_point value{};
        std::memcpy(static_cast<void*>(&value), &n, sizeof n);
        constexpr int32_t arrange_mode = 2, copies_between = 14;
        m.boardcore()._EDIT_bmp_gbr_add(m.work(), arrange_mode, &value, 1, copies_between, m.add_polarity ? 1 : 0);
        m.host().UpdateUndoRedoItems();
        RedrawBoard();
    }
    FocusBoardView();
}

// --- Control points ---

void CDialog_GetPadsFromImage::OnPerimeter() {
    const std::u16string offset = Text(u"tipOffsetErr", u"offset", u"Too much offset of control points");
    const grid_result r = BuildPerimeter(state_.points, grid_pitch(), dpi());
    // With nothing to build from, this leaves without a message or redraw. The other results
    // redraw, also after a message has been shown.
    if (r == grid_result::not_ready) return;
    if (r == grid_result::offset) ShowMessage(parentWidget(), offset, u"Info");
    if (r == grid_result::too_many) TellTooManyPoints();
    Redraw();
    FocusBoardView();
}

void CDialog_GetPadsFromImage::TellTooManyPoints() {
    ShowMessage(parentWidget(), Text(section, u"too_many", u"Too many control points for one grid"), u"Info");
}

void CDialog_GetPadsFromImage::OnAllPoints() {
    const grid_result r = BuildAllPoints(state_.points, dpi());
    if (r == grid_result::too_many) TellTooManyPoints();
    // Unlike OnPerimeter, a build that did not finish leaves the view as it is.
    if (r != grid_result::done) return;
    Redraw();
    FocusBoardView();
}

void CDialog_GetPadsFromImage::OnSaveControlPoints() {
    const std::optional<QString> chosen =
        ui::current_file_dialogs().save_file(this, Q(Text(section, u"save", u"保存 控制点")), QString(),
                                             QStringLiteral("cbn Files (*.cbn)"));
    if (chosen && !chosen->isEmpty()) {
        const std::string name = ControlPointFileName(WideToGbk(chosen->toStdU16String()));
        if (SaveControlPoints(FilePath(name), state_.points))
            ShowMessage(this, Text(u"DOVA_MAINWINDOW", u"ERROR5cbn_1", u"成功输出!"),
                        Text(u"DOVA_MAINWINDOW", u"ERROR5cbn_2", u"提示"));
        else
            ShowMessage(this, Text(u"DOVA_MAINWINDOW", u"ERROR5cbn_3", u"The control points could not be saved."),
                        Text(u"DOVA_MAINWINDOW", u"ERROR5cbn_2", u"提示"));
    }
    FocusBoardView();
}

void CDialog_GetPadsFromImage::OnLoadControlPoints() {
    const std::optional<QString> chosen = ui::current_file_dialogs().open_file(
        this, QStringLiteral("Open cbn File"), QString(), QStringLiteral("cbn Files (*.cbn);;All Files (*)"));
    if (chosen && !chosen->isEmpty()) {
        control_point_read read = LoadControlPoints(FilePath(WideToGbk(chosen->toStdU16String())));
        // A damaged file is refused whole: the lists stay as they were.
        if (read.set) state_.points = std::move(*read.set);
        else ShowMessage(this, GbkToWide(read.error), u"ERROR");
    }
    Redraw();
    FocusBoardView();
}

void CDialog_GetPadsFromImage::ShowPoint(geo_point p) {
    if (!links_.tools) return;
    dova::tools::tool_manager& m = tools();
    // The same point is given as both corners, so the view is centred on it.
    m.boardcore()._moveLPtoMiddle(m.work(), p.x, p.y, p.x, p.y);
    RedrawBoard();
    // Converted only after the view has moved: a device position taken earlier would belong to the
    // old view and put the cursor beside the point.
    m.host().MoveCursorToViewPoint(m.to_device(p));
}

// --- The image-pad tool's side ---

void CDialog_GetPadsFromImage::LeftButtonUp(dova::tools::device_point, geo_point board, bool, bool) {
    if (!links_.tools) return;
    // Remembered for the keyboard, since KeyUp places pads and templates at this point and has no
    // position of its own.
    pad().cursor = board;
    // Templates are handled here and not by state_, so this mode is dealt with before the sync.
    if (pad().mode == dova::tools::image_pad_template) {
        AddTemplateAt(board);
        return;
    }
    SyncState();
    std::vector<image_pad> row;
    switch (state_.LeftButtonUp(board, row)) {
    case pads_from_image_state::click_result::corners_done:
        // With the corners complete, the tool is given back so that further clicks no longer set
        // corners.
        tools().SelectDefaultTool();
        Redraw();
        return;
    case pads_from_image_state::click_result::redraw: Redraw(); return;
    case pads_from_image_state::click_result::pad_row:
        AddImagePadRow(board);
        RedrawBoard();
        return;
    case pads_from_image_state::click_result::nothing: return;
    }
}

// True means the key was used. In template mode Z, X, C and space come first; after that any key
// with Ctrl is taken, and the rest go to state_.
bool CDialog_GetPadsFromImage::KeyUp(uint32_t key, bool ctrl, bool) {
    if (!links_.tools) return false;
    if (pad().mode == dova::tools::image_pad_template) {
        // Tested ahead of the general Ctrl branch, because Ctrl+Z has a meaning of its own here:
        // it places a copy at the fitted position.
        if (key == 'Z' || key == 'X' || key == 'C') return TemplateKey(key, ctrl);
        if (key == ' ' && !ctrl) {
            AddTemplateAt(pad().cursor);
            return true;
        }
    }
    if (ctrl) {
        if (key == 'R' || key == 'r') OnRotateStep();
        if (key == 'S' || key == 's') OnMoveStep();
        // Keys with Ctrl count as used even when they do nothing here, so they are not passed on.
        return true;
    }
    SyncState();
    geo_point show{};
    std::vector<image_pad> row;
    // Ctrl is passed as false because keys with Ctrl have already returned above.
    switch (state_.KeyUp(key, false, pad().cursor, show, row)) {
    case pads_from_image_state::key_result::show_point: ShowPoint(show); return true;
    case pads_from_image_state::key_result::pad_row:
        AddImagePadRow(pad().cursor);
        RedrawBoard();
        return true;
    case pads_from_image_state::key_result::used: return true;
    case pads_from_image_state::key_result::unused: return false;
    }
    return false;
}

void CDialog_GetPadsFromImage::DrawTemplateAtCursor(dova::tools::overlay_surface& overlay, dova::tools::device_point,
                                                    geo_point position, double angle) {
    if (!links_.tools || template_.Working().empty()) return;
    // The preview moves the template itself. Placing code therefore sets the angle again and does
    // not rely on what was last drawn.
    template_.position = position;
    template_.angle = angle;
    DrawAtCursor(template_, tools(), overlay);
}

// --- Template copy, fits and search similar ---

bool CDialog_GetPadsFromImage::PrepareMask() {
    // Set before anything is drawn, because board points become pixels at this DPI. A wrong value
    // would shift and scale the mask against the picture.
    state_.picture.dpi = dpi();
    if (state_.picture.PreparePadMask()) return true;
    // Both callers have already checked that there is a picture, so the remaining reason for
    // failure is memory.
    ShowMessage(nullptr, u"memory error", u"ERROR");
    return false;
}

// The selection of the first layer becomes the template at the centre of
// its box, drawn into the mask. False without a selection.
bool CDialog_GetPadsFromImage::TakeSelectionAsTemplate() {
    dova::tools::tool_manager& m = tools();
    constexpr int32_t export_selected = 1001;
    host_primitive* records = nullptr;
    double centre[2] = {0.0, 0.0};
    // Records and centre are filled in by the call. The template is replaced only when at least
    // one record came back, so a failed copy keeps the old one.
    const int32_t n = m.boardcore()._d_select_netobj_s(m.work(), 0, static_cast<void*>(&records), export_selected,
                                                        centre, 0.0, 0.0, 0.0, 0.0);
    if (n <= 0 || !records) return false;
    template_.Load(records, n);
    // Old pixels would belong to another template. Until new ones are collected, TemplateKey
    // refuses the fit keys; the search does not collect any, so after it these keys have no
    // effect.
    template_pixels_.clear();
    // The point all fits are measured from: it ties the collected mask pixels to the template, and
    // FitFrame passes it along with the cursor and angle.
    template_origin_ = {centre[0], centre[1]};
    template_.position = template_origin_;
    template_.angle = 0.0;
    pad().template_angle = 0.0;
    // Drawn unturned at its own centre, so the mask shows the shapes where they stand on the
    // board. The mask has to be prepared before this.
    tool_manager_emit_target target(m);
    ::RasterizeToImage(template_, template_origin_, target);
    return true;
}

void CDialog_GetPadsFromImage::OnBnClickedCopyTemplate() {
    if (!links_.tools || !state_.picture.image) return;
    if (!PrepareMask()) return;
    if (TakeSelectionAsTemplate()) {
        // Collected while the mask still holds nothing but the template, and limited to the box of
        // what was drawn. Fits then work from this list, so later changes to the mask do not
        // matter.
        template_pixels_ = CollectTemplatePixels(*state_.picture.mask, state_.picture.box);
        pad().mode = dova::tools::image_pad_template;
        pad().template_angle = 0.0;
        RunImagePadTool();
    }
    FocusBoardView();
}

void CDialog_GetPadsFromImage::AddTemplateAt(geo_point at) {
    if (template_.Working().empty()) return;
    dova::tools::tool_manager& m = tools();
    m.MakeLayersOfEmptyBoard();
    template_.position = at;
    // The turn comes from the tool's state, where the X key leaves its fitted angle, so a placed
    // copy stands as the last fit turned it.
    template_.angle = pad().template_angle;
    tool_manager_emit_target target(m);
    ::AddToBoard(template_, at, target);
    m.host().UpdateUndoRedoItems();
    RedrawBoard();
}

// Needs a picture, which TemplateKey checks. The frame points into state_.picture, so it is built
// anew for each fit and not kept across a reload.
template_fit_frame CDialog_GetPadsFromImage::FitFrame() const {
    return {&*state_.picture.image, dpi(), template_origin_, pad().cursor, pad().template_angle};
}

bool CDialog_GetPadsFromImage::TemplateKey(uint32_t key, bool ctrl) {
    // Too few pixels give a fit nothing reliable to hold on to, so the key is reported as unused.
    if (!state_.picture.image || template_pixels_.size() <= template_fit_min_points) return false;
    dova::tools::tool_manager& m = tools();
    if (key == 'C') {
        // Turn and shift alternate, three turns and two shifts, because correcting one changes the
        // best value of the other. The keys are sent without Ctrl, so this sequence places no
        // copy.
        for (uint32_t k : {'X', 'Z', 'X', 'Z', 'X'}) m.current().OnKeyUp(k, false, false);
        return true;
    }
    if (key == 'X') {
        // A turn fit changes only the angle; the template stays at the cursor.
        pad().template_angle = TurnFit(FitFrame(), template_pixels_).angle;
    } else {
        // A shift fit keeps the angle and looks for a better position. With Ctrl a copy is placed
        // there and the cursor stays; without Ctrl only the cursor moves.
        const shift_fit_result r = ShiftFit(FitFrame(), template_pixels_);
        if (ctrl) {
            template_.angle = pad().template_angle;
            tool_manager_emit_target target(m);
            ::AddToBoard(template_, r.position, target);
            m.host().UpdateUndoRedoItems();
        } else {
            // The cursor jumps by what the fit moved the template (the
            // tool's point is the cursor's), so the preview lands on the fit.
            m.host().MoveCursorToViewPoint(m.to_device(r.position));
        }
    }
    Redraw();
    return true;
}

void CDialog_GetPadsFromImage::OnBnClickedSearchSimilar() {
    if (!links_.tools || !state_.picture.image) return;
    if (!PrepareMask()) return;
    dova::tools::tool_manager& m = tools();
    // The search goes on even without a selection; the check of template_regions below then
    // decides whether anything is copied.
    if (TakeSelectionAsTemplate()) {
        pad().mode = dova::tools::image_pad_template;
        pad().template_angle = 0.0;
        RunImagePadTool();
    }
    // The search receives a callback that draws the board's shapes into the mask, so it can choose
    // when they are added to what the template left there.
    last_search_ = SearchSimilar(state_.picture, [&] {
        constexpr int32_t export_all = 1002;
        host_primitive* records = nullptr;
        double point[2] = {0.0, 0.0};
        const int32_t n = m.boardcore()._d_select_netobj_s(m.work(), 0, static_cast<void*>(&records), export_all,
                                                            point, 0.0, 0.0, 0.0, 0.0);
        tool_manager_emit_target target(m);
        // Zero offset and zero angle put every shape at its own place. The pointer test covers an
        // export that returns a count without records.
        for (int32_t i = 0; records && i < n; ++i) Emit(records[i], {0.0, 0.0}, 0.0, false, target);
    });
    const similar_search& found = last_search_;
    // One or two regions are accepted as a template. With none, or with three or more, this ends
    // without copying anything or updating the undo items.
    if (found.template_regions == 0 || found.template_regions > 2) {
        m.OnRButtonUp({}, {}, false, false);
        m.OnRButtonUp({}, {}, false, false);
        return;
    }
    // One place found is copied too: the copy takes the template's triple
    // and at least one more.
    if (found.found() >= 1)
        m.boardcore()._EDIT_sellecDO_padmulcpy(m.work(), found.places.data(), found.found() + 1);
    m.OnRButtonUp({}, {}, false, false);
    m.host().UpdateUndoRedoItems();
    RedrawBoard();
    FocusBoardView();
}

int32_t CDialog_GetPadsFromImage::RasterizeToImage(const void* data, int32_t count, int32_t code) {
    // A negative count would become a huge size once converted to size_t, so it is refused before
    // the sizes are worked out.
    if (!data || count < 0) return -1;
    // The doubles each shape code carries.
    std::size_t doubles = 0;
    // The caller gives no length, so it is derived from the code and has to be true of the data:
    // code 6 with 4 vertices reads 8 doubles, code 9 with 4 nodes reads 24.
    switch (code) {
    case 1: doubles = 4; break;
    case 5: doubles = 5; break;
    case 6: doubles = 2 * std::size_t(count); break;
    case 9: doubles = sizeof(arc_vertex) / sizeof(double) * std::size_t(count); break;
    // Other codes draw nothing and count as done, but a missing picture is still reported as -1.
    default: return state_.picture.image ? 0 : -1;
    }
    state_.picture.dpi = dpi();
    return state_.picture.RasterizeShape({static_cast<const double*>(data), doubles}, count, code);
}

// --- Buttons ---

void CDialog_GetPadsFromImage::on_command(int id) {
    switch (id) {
    case id_import: OnBnClickedImportImage(); return;
    case id_gerber: {
        WriteImagePadsGerber(LeadingNumber(text(id_angle)));
        FocusBoardView();
        return;
    }
    case id_corners:
        if (links_.tools) pad().mode = dova::tools::image_pad_corners;
        // The perimeter was derived from the old corners and would no longer match the new ones.
        state_.points.perimeter.clear();
        RunImagePadTool();
        FocusBoardView();
        return;
    case id_perimeter: OnPerimeter(); return;
    case id_all_points: OnAllPoints(); return;
    case id_check:
        if (links_.tools) pad().mode = dova::tools::image_pad_adjust;
        RunImagePadTool();
        FocusBoardView();
        return;
    case id_save_points: OnSaveControlPoints(); return;
    case id_load_points: OnLoadControlPoints(); return;
    case id_rect:
    case id_obround:
    case id_round:
        // The shape is the distance from id_rect, so the three ids have to stay consecutive in the
        // order rectangle, obround, round, matching the order of the placing modes.
        SetImagePadShape(id - id_rect + dova::tools::image_pad_place_first);
        FocusBoardView();
        return;
    case id_move_step: OnMoveStep(); return;
    case id_rotate_step: OnRotateStep(); return;
    case id_equidistant: OnEquidistant(); return;
    case id_copy: OnBnClickedCopyTemplate(); return;
    case id_search: OnBnClickedSearchSimilar(); return;
    case id_save_picture: OnSavePicture(); return;
    case id_colour_test: OnColourTest(); return;
    default: dlg_base::on_command(id);
    }
}

// OK, Cancel, Enter and Esc leave the window as it is; only the close box hides it.
void CDialog_GetPadsFromImage::on_ok() {}
void CDialog_GetPadsFromImage::on_cancel() {}

// Closing only hides the window, so picture, colour marks and control points are still there when
// it is shown again.
void CDialog_GetPadsFromImage::closeEvent(QCloseEvent* event) {
    // The tool is given up first, so that clicks on the board no longer go to a hidden window.
    if (links_.tools) tools().SelectDefaultTool();
    hide();
    // Ignoring the event keeps Qt from carrying out the close itself.
    event->ignore();
}

// --- Gerber output ---

void CDialog_GetPadsFromImage::WriteImagePadsGerber(double angle) {
    if (!links_.tools) return;
    // An empty settings object stands in when none is linked, so the reads below fall back to
    // their defaults. It is declared out here because env may refer to it until the end.
    CIni fallback;
    CIni& env = links_.env ? *links_.env : fallback;
    const image_gerber_format format = ReadImageGerberFormat(env);
    QWidget* owner = parentWidget();
    const std::optional<QString> chosen = ui::current_file_dialogs().save_file(
        owner, QStringLiteral("Save gerber"), Q(GbkToWide(GetLastReadPath())), QStringLiteral("All Files (*)"));
    if (!chosen || chosen->isEmpty()) return;
    const std::u16string wide = chosen->toStdU16String();
    const std::size_t cut = wide.find_last_of(u"/\\");
    // The separator is kept, so "D:\out\top" stores "D:\out\". A name without one leaves the
    // remembered folder alone.
    if (cut != std::u16string::npos) SetLastReadPathW(std::u16string_view(wide).substr(0, cut + 1));
    const std::string extension = env.GetString("OnTlBnSgbrgbr", "saveexname", ".gbr");
    const std::string path = WithExtension(WideToGbk(wide), extension);
    // Asked here as well because the file dialog saw the name before the extension was added:
    // "top" may be free while "top.gbr" exists.
    if (std::ifstream(FilePath(path)).good()) {
        const int answer = ui::current_message_box().show(owner, Q(u"Overwrite ? " + GbkToWide(path)),
                                                          QStringLiteral("info"), ui::box_buttons::ok_cancel);
        if (answer != ui::id_ok) return;
    }
    const int32_t oblong = env.GetInt("GBR_FORMARToblong", "PADS", 1);
    image_gerber_record record(path, format, links_.settings ? links_.settings->g_nocode_expgbr : 0);
    std::vector<double> points;
    // Flattened to x, y pairs, so 4 perimeter points become 8 doubles.
    for (const geo_point& p : state_.points.perimeter) points.insert(points.end(), {p.x, p.y});
    double formatter = 0.0;
    static_assert(sizeof formatter == sizeof links_.formatter);
    // The call has only a double left for this value, so its bits are copied unchanged. The result
    // is a carrier and not a number to calculate with.
    std::memcpy(&formatter, &links_.formatter, sizeof formatter);
    constexpr int32_t grid_gerber_op = 131;
    // The number of points travels as a double with 0.1 added, so truncation gives it back
    // exactly: 4 points go as 4.1. Without points a null pointer is passed, and the angle is the
    // one read from the edit.
    const int32_t result = tools().boardcore()._d_select_netobj_s(
        tools().work(), oblong, record.params(), grid_gerber_op,
        points.empty() ? nullptr : points.data(), double(state_.points.perimeter.size()) + 0.1, grid_pitch(), angle,
        formatter);
    // The result code selects the text, so success and failure are reported through the same box.
    const image_gerber_message m = ImageGerberMessage(result);
    ShowMessage(owner, Text(image_gerber_section, m.key, m.text), Text(image_gerber_section, u"save", u"Save"));
}
