/*
 * Builds the main window's child widgets, lays them out and turns clicks into command ids for one
 * handler. The constructor creates the controls without positions; BuildMenusAndToolbars later
 * adds the menus and both toolbars and decides which bars have buttons. Input() gathers the client
 * size and those flags, the free layout functions compute rectangles from them, and ApplyPanels,
 * PlaceToolbars and TellViewSize carry the result to the widgets and to boardcore. A resize of the
 * client widget starts a full layout, which does nothing until ready_ is set.
 */
#include "shell/main_window.h"

#include <QCheckBox>

#include <algorithm>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "services/view_toolbar.h"
#include "shell/image_view.h"

namespace {

constexpr int top_bar_height = 30;
constexpr int left_bar_width = 31;

// The numeric control id becomes the object name, so the layer list, for example, can be found as
// "id_1000".
QString id_name(int32_t id) { return QStringLiteral("id_%1").arg(id); }

void place(QWidget* w, const pixel_rect& r) { w->setGeometry(r.x, r.y, r.width, r.height); }

// The template's text of each panel button, under its command id.
// Its picture and tool tip come from the built-in button records.
struct panel_button_row {
    // The command id is also the key of the button in panel_buttons_ and the key of its translated
    // tool tip; label is the tool tip's fallback text.
    int32_t command;
    const char* text;
    const char* image;
    const char16_t* label;
};
constexpr panel_button_row panel_rows[] = {
    {60072, "All On", "all_on.bmp", u"All Layers draw on"},
    {60073, "All Off", "all_off.bmp", u"All Layers draw off"},
    {30004, "Add Lay", "add_lay.bmp", u"Add empty layers"},
    {60069, "^", "up_1.bmp", u"Selected Layer move up"},
    {60070, "v", "down_1.bmp", u"Selected Layer move down"},
    {60071, "-", "sub_1.bmp", u"remove Selected Layer"},
    {60074, "Edit", "all_edit.bmp", u"All Layers can be edit or not (e)"},
    {60083, "v", "down_11.bmp", u"move to end"},
    {60084, "^", "up_11.bmp", u"move to start"},
};

}  // namespace

CdovaDlg::CdovaDlg(main_window_env env, QWidget* parent) : QWidget(parent), env_(env) {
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
    // The client area is watched instead of the window itself because its height excludes the menu
    // bar, and the layout works on the client size.
    client_->installEventFilter(this);
    CreateControls();
}

CdovaDlg::~CdovaDlg() = default;

void CdovaDlg::CreateControls() {
    layer_list_ = new QListWidget(client_);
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
        // A click must not take the keyboard focus away from where it was, so the panel buttons
        // refuse it.
        b->setFocusPolicy(Qt::NoFocus);
        const int32_t id = row.command;
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        panel_buttons_[row.command] = b;
    }
    unit_button_ = new QPushButton(QStringLiteral("mm"), client_);
    unit_button_->setObjectName(id_name(1002));
    unit_button_->setAutoDefault(false);
    unit_button_->setFocusPolicy(Qt::NoFocus);

    CreateBoardView();

    vertical_ = new QScrollBar(Qt::Vertical, client_);
    vertical_->setObjectName(id_name(1017));
    horizontal_ = new QScrollBar(Qt::Horizontal, client_);
    horizontal_->setObjectName(id_name(1018));
    for (QScrollBar* s : {vertical_, horizontal_}) {
        s->setRange(0, 100);
        s->setValue(50);
        // Without tracking, a drag changes the value once, when the slider is released, and not at
        // each step on the way.
        s->setTracking(false);
    }
    status_left_ = new QLabel(client_);
    status_left_->setObjectName(id_name(1072));
    status_right_ = new QLabel(client_);
    status_right_->setObjectName(id_name(1073));
}

// The flags for the toolbars are read here at each layout, so a layout made before
// BuildMenusAndToolbars has to be repeated after it.
layout_input CdovaDlg::Input() const {
    layout_input in;
    in.client = {0, 0, client_->width(), client_->height()};
    in.panel_width = env_.panel_width;
    in.left_buttons = left_buttons_;
    in.top_buttons = top_buttons_;
    in.layer_count = layer_count_;
    return in;
}

void CdovaDlg::TellViewSize(pixel_size s) {
    // The size is remembered even without boardcore, because the key handlers ask the window for
    // it.
    view_size_ = {s.width, s.height};
    if (env_.core != nullptr && env_.core->_setViewWH != nullptr)
        env_.core->_setViewWH(work_, s.width, s.height);
}

void CdovaDlg::ApplyPanels(const panel_layout& p) {
    panels_ = p;
    place(layer_list_, p.list_window);
    // The lookup throws for an unknown id, so an id in buttons_below_list or buttons_above_list
    // needs its row in panel_rows as well.
    for (size_t k = 0; k < buttons_below_list.size(); ++k)
        place(panel_buttons_.at(buttons_below_list[k]), p.below[k]);
    for (size_t k = 0; k < buttons_above_list.size(); ++k)
        place(panel_buttons_.at(buttons_above_list[k]), p.above[k]);
    place(unit_button_, p.unit_button);
    unit_button_->show();
    place(status_left_, p.status_text_left);
    place(status_right_, p.status_text_right);
}

// Call this once, after the constructor: it creates the two toolbars and keeps only the latest
// pair. The menus and bars are built from the records, so the records get their translated labels
// first.
void CdovaDlg::BuildMenusAndToolbars(definition_records& records, language_table& texts,
                                     recent_project_list& recent, const picture_loader& picture) {
    for (toolbar_side side : {toolbar_side::top, toolbar_side::left})
        for (dova_instance_item& r : records.list(side)) {
            // The closing record ends the used part of the list; what follows it is not
            // translated.
            if (r.closes_list()) break;
            r.label = GetButtonLabel(texts, r.command_id, r.label);
        }
    for (const auto& row : panel_rows) {
        QPushButton* b = panel_buttons_.at(row.command);
        b->setToolTip(QString::fromStdU16String(GetButtonLabel(texts, row.command, row.label)));
        const QImage img = picture ? picture(row.image) : QImage();
        if (img.isNull()) continue;  // the template's text stays
        b->setIcon(QIcon(QPixmap::fromImage(img)));
        // The icon size is set to the picture's own size, since the style's default size would
        // shrink a larger picture.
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
    // A list has buttons when its first record carries a command.
    top_buttons_ = !records.top.empty() && records.top.front().command_id != 0;
    left_buttons_ = !records.left.empty() && records.left.front().command_id != 0;
    top_bar_->setVisible(top_buttons_);
    left_bar_->setVisible(left_buttons_);
}

void CdovaDlg::PlaceToolbars() {
    if (top_bar_ != nullptr) top_bar_->setGeometry(0, 0, client_->width(), top_bar_height);
    // For a client of 800 by 600 the top bar takes 800 by 30 and the left bar 31 by 570 below it.
    // A client lower than 30 pixels gives the left bar height 0 instead of a negative one.
    if (left_bar_ != nullptr)
        left_bar_->setGeometry(0, top_bar_height, left_bar_width, std::max(0, client_->height() - top_bar_height));
}

void CdovaDlg::LayoutPanels() {
    // The global function of the same name does the computing. This shorter path leaves the scroll
    // bars, the toolbars and the view widget where they are, so a scroll position survives it.
    const panel_layout p = ::LayoutPanels(Input());
    ApplyPanels(p);
    TellViewSize(p.view_size);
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
    PlaceToolbars();
    ApplyPanels(f.panels);
    TellViewSize(f.panels.view_size);
    update();
}

void CdovaDlg::OnCommand(int32_t id) {
    if (command_handler_) command_handler_(id);
}

void CdovaDlg::SetInfoText(std::u16string_view text) {
    // The length is passed along because a string view need not end with a zero.
    status_left_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CdovaDlg::SetCoordinateText(std::u16string_view text) {
    status_right_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CdovaDlg::CheckToolbarButton(dova::tools::toolbar_side side, int32_t command_id, bool checked) {
    // A side whose toolbar does not exist is passed over silently.
    if (CViewToolBar_adbmp* bar = toolbar(side)) bar->set_checked(command_id, checked);
}

void CdovaDlg::SetUnitText(const QString& text) { unit_button_->setText(text); }

void CdovaDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_before_) return;
    // The flag is set before the callback runs, so a show event caused by the callback itself does
    // not start it a second time.
    shown_before_ = true;
    if (first_show_) first_show_();
}

void CdovaDlg::closeEvent(QCloseEvent* event) {
    // Without a question the window closes at once; an answer of false keeps it open.
    if (close_question_ && !close_question_()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool CdovaDlg::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class result is returned, so the client widget still
    // handles its own resize.
    if (watched == client_ && event->type() == QEvent::Resize) LayoutAll();
    return QWidget::eventFilter(watched, event);
}
