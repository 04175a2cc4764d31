#include "shell/window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "dialogs/layers/layer_list_view_box.h"
#include "services/long_work.h"
#include "services/view_toolbar.h"
#include "shell/view/image_view.h"
#include "shell/window/main_menus.h"
#include "shell/window/picture_once.h"
#include "shell/window/status_text.h"
#include "tools/tool_manager.h"

namespace {

constexpr int top_bar_height = 30;
constexpr int left_bar_width = 31;

QString id_name(int32_t id) { return QStringLiteral("id_%1").arg(id); }

void place(QWidget* w, const pixel_rect& r) { w->setGeometry(r.x, r.y, r.width, r.height); }

// The template's text of each panel button, under its command id.
// Its picture and tool tip come from the built-in button records.
struct panel_button_row {
    int32_t command;
    const char* text;
};
// The layer list's rows, as tall as the layout rules give each layer.
constexpr int layer_row_px = 28;

constexpr panel_button_row panel_rows[] = {
    {60072, "All On"}, {60073, "All Off"}, {30004, "Add Lay"}, {60069, "^"},   {60070, "v"},
    {60071, "-"},      {60074, "Edit"},    {60083, "v"},       {60084, "^"},
};

// The built-in button records, compiled in: the two status records (the
// second is the unit button's), then the panel buttons above the list and
// those below it.
struct builtin_row {
    int32_t command;
    const char* image;
    const char* second_image;
    const char* third_image;
    const char16_t* label;
    int32_t group;
};
constexpr builtin_row builtin_rows[] = {
    {60068, "abs.bmp", "rel.bmp", "", u"Absolute / relative", 2},
    {unit_command, "unit1.bmp", "unit2.bmp", "unit3.bmp", u"change unit", 2},
    {60072, "all_on.bmp", "", "", u"All Layers draw on", 0},
    {60073, "all_off.bmp", "", "", u"All Layers draw off", 0},
    {60074, "all_edit.bmp", "", "", u"All Layers can be edit or not (e)", 0},
    {30004, "add_lay.bmp", "", "", u"Add empty layers", 0},
    {60071, "sub_1.bmp", "", "", u"remove Selected Layer", 0},
    {60069, "up_1.bmp", "", "", u"Selected Layer move up", 0},
    {60070, "down_1.bmp", "", "", u"Selected Layer move down", 0},
    {60083, "down_11.bmp", "", "", u"move to end", 0},
    {60084, "up_11.bmp", "", "", u"move to start", 0},
};

std::vector<dova_instance_item> builtin_records() {
    std::vector<dova_instance_item> out;
    for (const builtin_row& row : builtin_rows) {
        dova_instance_item r;
        r.command_id = row.command;
        r.image_name = row.image;
        r.second_image_name = row.second_image;
        r.third_image_name = row.third_image;
        r.three_state = !r.third_image_name.empty();
        r.label = row.label;
        r.group = row.group;
        out.push_back(std::move(r));
    }
    return out;
}

QString qstring(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

CdovaDlg::CdovaDlg(main_window_env env, QWidget* parent) : QWidget(parent), env_(env), builtin_(builtin_records()) {
    setWindowTitle(QStringLiteral("DOVA : "));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    menu_bar_ = new QMenuBar(this);
    column->setMenuBar(menu_bar_);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    column->addWidget(client_);
    client_->installEventFilter(this);
    CreateControls();
    CreateLayerPanel();
    CreateKeyHandlers();
}

CdovaDlg::~CdovaDlg() = default;

void CdovaDlg::CreateControls() {
    layer_list_ = new CLayerListViewBox(layer_row_px, client_);
    layer_list_->setObjectName(id_name(1000));

    // Hidden, yet it takes the keyboard focus so that keys reach the router
    // and not a panel button.
    focus_box_ = new QCheckBox(QStringLiteral("Check1"), client_);
    focus_box_->setObjectName(id_name(1001));
    focus_box_->setFocusPolicy(Qt::StrongFocus);
    focus_box_->hide();

    // Panel buttons carry their command id, so a click is that command.
    for (const auto& row : panel_rows) {
        auto* b = new QPushButton(QString::fromLatin1(row.text), client_);
        b->setObjectName(id_name(row.command));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        const int32_t id = row.command;
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        panel_buttons_[row.command] = b;
    }
    unit_button_ = new QPushButton(QStringLiteral("mm"), client_);
    unit_button_->setObjectName(id_name(unit_button_control));
    unit_button_->setAutoDefault(false);
    unit_button_->setFocusPolicy(Qt::NoFocus);
    connect(unit_button_, &QPushButton::clicked, this, [this] { OnUnitButton(); });

    CreateBoardView();

    vertical_ = new QScrollBar(Qt::Vertical, client_);
    vertical_->setObjectName(id_name(1017));
    horizontal_ = new QScrollBar(Qt::Horizontal, client_);
    horizontal_->setObjectName(id_name(1018));
    for (QScrollBar* s : {vertical_, horizontal_}) {
        s->setRange(0, 100);
        s->setValue(50);
        s->setTracking(false);
    }
    status_left_ = new status_text_label(QStringLiteral("Static"), client_);
    status_left_->setObjectName(id_name(1072));
    status_right_ = new QLabel(QStringLiteral("Static"), client_);
    status_right_->setObjectName(id_name(1073));
}

layout_input CdovaDlg::Input() const {
    layout_input in;
    in.client = {0, 0, client_->width(), client_->height()};
    in.panel_width = env_.panel_width;
    in.left_buttons = left_buttons_;
    in.top_buttons = top_buttons_;
    in.layer_count = layer_count_;
    return in;
}

bool CdovaDlg::BoardHasItems() const {
    const BoardcoreExportTable* core = env_.core;
    if (core == nullptr || core->_getLayerNum == nullptr || core->_getLayerObjNum == nullptr) return false;
    const int32_t layers = core->_getLayerNum(work_);
    for (int32_t i = 0; i < layers; ++i) {
        int32_t selected = 0;
        if (core->_getLayerObjNum(work_, i, &selected) > 0) return true;
    }
    return false;
}

void CdovaDlg::TellViewSize(pixel_size s) {
    const bool changed = s.width != view_size_.width || s.height != view_size_.height;
    view_size_ = {s.width, s.height};
    if (env_.core != nullptr && env_.core->_setViewWH != nullptr)
        env_.core->_setViewWH(work_, s.width, s.height);
    // Files named at start can be read and fitted before the window has its
    // final size (the window manager maximizes it a turn later): a fit of
    // them the user has not seen yet follows the view to its new size (an
    // empty board's fit shows nothing and waits for the next). The board's
    // centre stays where it was, the cursor and the tool are left alone (the
    // window may not be on the screen yet). Long work may be changing the
    // board, and the fit reads it.
    if (changed && fit_unseen_ && env_.core != nullptr && env_.core->_drawHome != nullptr && !long_work_running()) {
        env_.core->_drawHome(work_);
        if (tools_ != nullptr) tools_->RedrawBoardUnder();
    }
}

void CdovaDlg::ApplyPanels(const panel_layout& p) {
    panels_ = p;
    place(layer_list_, p.list_window);
    for (size_t k = 0; k < buttons_below_list.size(); ++k)
        place(panel_buttons_.at(buttons_below_list[k]), p.below[k]);
    for (size_t k = 0; k < buttons_above_list.size(); ++k)
        place(panel_buttons_.at(buttons_above_list[k]), p.above[k]);
    place(unit_button_, p.unit_button);
    unit_button_->show();
    place(status_left_, p.status_text_left);
    place(status_right_, p.status_text_right);
}

void CdovaDlg::TranslateDialogTexts(const text_lookup& lookup) {
    const auto translate = [&](std::u16string_view key, const QString& current) {
        return qstring(lookup(u"CdovaDlg", key, current.toStdU16String()));
    };
    setWindowTitle(translate(u"Caption", windowTitle()));
    // The template's buttons in its order: the focus box, the panel buttons
    // above the list, the unit button, then those below it.
    const int32_t buttons[] = {1001, 60072, 60073, 30004, unit_button_control, 60069, 60070, 60071, 60074, 60083, 60084};
    int n = 0;
    for (int32_t id : buttons) {
        QAbstractButton* b = id == 1001 ? static_cast<QAbstractButton*>(focus_box_)
                             : id == unit_button_control ? unit_button_
                                          : panel_buttons_.at(id);
        const std::u16string key = u"Button_" + QString::number(++n).toStdU16String();
        b->setText(translate(key, b->text()));
    }
    // Static_1 is the frame the board view replaces: looked up, never shown.
    translate(u"Static_1", {});
    status_left_->setText(translate(u"Static_2", status_left_->text()));
    status_right_->setText(translate(u"Static_3", status_right_->text()));
}

void CdovaDlg::LoadWindowIcon(const picture_loader& picture) {
    const QImage img = picture ? picture(window_icon_picture) : QImage();
    if (!img.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(img)));
}

dova_instance_item* CdovaDlg::BuiltInButton(int32_t command_id) {
    for (dova_instance_item& r : builtin_)
        if (r.command_id == command_id) return &r;
    return nullptr;
}

void CdovaDlg::BuildMenusAndToolbars(definition_records& records, language_table& texts,
                                     recent_project_list& recent, const picture_loader& source) {
    records_ = &records;
    picture_once decoded(source);
    const picture_loader picture = decoded.as_loader();
    for (toolbar_side side : {toolbar_side::top, toolbar_side::left})
        for (dova_instance_item& r : records.list(side)) {
            if (r.closes_list()) break;
            r.label = GetButtonLabel(texts, r.command_id, r.label);
        }
    for (dova_instance_item& r : builtin_) r.label = GetButtonLabel(texts, r.command_id, r.label);
    for (const auto& row : panel_rows) {
        QPushButton* b = panel_buttons_.at(row.command);
        const dova_instance_item& r = *BuiltInButton(row.command);
        b->setToolTip(qstring(r.label));
        const QImage img = picture ? picture(r.image_name.c_str()) : QImage();
        if (img.isNull()) continue;  // the template's text stays
        b->setIcon(QIcon(QPixmap::fromImage(img)));
        b->setIconSize(img.size());
        b->setText({});
    }
    const auto command = [this](int32_t id) { OnCommand(id); };
    menu_places_ = BuildMainMenuBar(*menu_bar_, records, texts, recent, picture, command);

    top_bar_ = new CViewToolBar_adbmp(client_);
    top_bar_->setObjectName(QStringLiteral("top_toolbar"));
    left_bar_ = new CViewToolBar_adbmp(client_);
    left_bar_->setObjectName(QStringLiteral("left_toolbar"));
    left_bar_->setOrientation(Qt::Vertical);
    for (CViewToolBar_adbmp* bar : {top_bar_, left_bar_})
        connect(bar, &CViewToolBar_adbmp::command, this, [this](int id) { OnCommand(id); });
    BuildToolbar(*top_bar_, records.top, picture);
    BuildToolbar(*left_bar_, records.left, picture);
    ApplyToolTips();
    // A list has buttons when its first record carries a command.
    top_buttons_ = !records.top.empty() && records.top.front().command_id != 0;
    left_buttons_ = !records.left.empty() && records.left.front().command_id != 0;
    top_bar_->setVisible(top_buttons_);
    left_bar_->setVisible(left_buttons_);
}

void CdovaDlg::GreyCommandsWithoutHandler(std::function<bool(int32_t)> handled) {
    // Without a rule nothing is live.
    handled_ = handled ? std::move(handled) : [](int32_t) { return false; };
    const auto grey = [&](QAction* a) {
        const int32_t id = CommandOf(a);
        if (id >= 0 && a->menu() == nullptr) a->setEnabled(CommandLive(id));
    };
    for (QAction* a : menu_bar_->findChildren<QAction*>()) grey(a);
    for (CViewToolBar_adbmp* bar : {top_bar_, left_bar_})
        if (bar != nullptr)
            for (QAction* a : bar->actions()) grey(a);
    for (auto& [id, b] : panel_buttons_) b->setEnabled(handled_(id));
}

std::vector<dova::tools::toolbar_button_view> CdovaDlg::ToolbarButtons(dova::tools::toolbar_side side) {
    std::vector<dova::tools::toolbar_button_view> out;
    if (records_ == nullptr) return out;
    for (dova_instance_item& r : records_->list(side == dova::tools::toolbar_side::left ? toolbar_side::left
                                                                                        : toolbar_side::top)) {
        out.push_back({&r, r.command_id, r.number, r.image_name.empty() ? nullptr : r.image_name.c_str(), &r.state,
                       r.group});
    }
    return out;
}

void CdovaDlg::PlaceToolbars(int status_top) {
    if (top_bar_ != nullptr) top_bar_->setGeometry(0, 0, client_->width(), top_bar_height);
    // The left bar stops above the status row, whose info text starts under
    // its column: reaching the bottom, its overflow button would cover that.
    if (left_bar_ != nullptr)
        left_bar_->setGeometry(0, top_bar_height, left_bar_width, std::max(0, status_top - top_bar_height));
}

void CdovaDlg::LayoutPanels() {
    const panel_layout p = ::LayoutPanels(Input());
    ApplyPanels(p);
    // The panel rule's view size reaches under both scroll bars: told to
    // boardcore, a fit would centre the board on a rectangle 20 px larger
    // than the view and hide its right and bottom edges. The view keeps the
    // size of the full layout's rule, which lies within the view window.
    TellViewSize(::LayoutAll(Input()).panels.view_size);
}

void CdovaDlg::LayoutAll() {
    if (!ready_) return;
    const full_layout f = ::LayoutAll(Input());
    place(vertical_, f.vertical_scroll);
    place(horizontal_, f.horizontal_scroll);
    // Every full layout brings the scroll bars back to the middle.
    for (QScrollBar* s : {vertical_, horizontal_}) {
        s->setEnabled(true);
        s->setRange(0, 100);
        s->setSliderPosition(50);
        s->setValue(50);
    }
    place(view_, f.view);
    PlaceToolbars(f.panels.status_top);
    ApplyPanels(f.panels);
    TellViewSize(f.panels.view_size);
    update();
}

void CdovaDlg::SetInfoText(std::u16string_view text) {
    status_left_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CdovaDlg::SetCoordinateText(std::u16string_view text) {
    status_right_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CdovaDlg::CheckToolbarButton(dova::tools::toolbar_side side, int32_t command_id, bool checked) {
    if (CViewToolBar_adbmp* bar = toolbar(side)) bar->set_checked(command_id, checked);
}

void CdovaDlg::SetUnitText(const QString& text) { unit_button_->setText(text); }

void CdovaDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_before_) return;
    shown_before_ = true;
    if (first_show_) first_show_();
}

void CdovaDlg::closeEvent(QCloseEvent* event) {
    if (OnCancel()) event->accept();
    else event->ignore();
}

bool CdovaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayoutAll();
    if (watched == view_ && event->type() == QEvent::Paint) {
        fit_unseen_ = false;
        if (first_paint_) QTimer::singleShot(0, this, std::exchange(first_paint_, {}));
    }
    return QWidget::eventFilter(watched, event);
}
