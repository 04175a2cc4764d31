#include "shell/view/view_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "services/gbk_text.h"

namespace {

// Loaded with the program, so the figure counts from (almost) its start.
const std::chrono::steady_clock::time_point program_loaded = std::chrono::steady_clock::now();

QString colour_name(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)).name();
}

// Lower-left corner and resolution of the board part the view shows, from
// boardcore's own mapping of the view's corners; empty before a board.
QJsonObject board_window(const view_report::board& b, QSize visible) {
    if (b.core == nullptr || b.core->_DPtoLPex == nullptr || b.work == nullptr || visible.isEmpty()) return {};
    const int32_t corners[4] = {0, visible.height(), visible.width(), 0};
    geo_point board[2] = {};
    b.core->_DPtoLPex(b.work, corners, board, 2);
    const double width_in = board[1].x - board[0].x;
    if (!(width_in > 0)) return {};
    return {{QStringLiteral("x"), board[0].x},
            {QStringLiteral("y"), board[0].y},
            {QStringLiteral("ppi"), visible.width() / width_in}};
}

QJsonArray board_layers(const view_report::board& b) {
    QJsonArray layers;
    if (b.core == nullptr || b.core->_getLayerParaEx == nullptr || b.work == nullptr) return layers;
    // Boardcore's own cursor walks the layers and starts again after the 0.
    layer_para_ex r;
    while (b.core->_getLayerParaEx(b.work, &r) != 0) {
        QJsonObject layer{
            {QStringLiteral("name"), QString::fromStdU16String(GbkToWide(r.name != nullptr ? r.name : ""))},
            {QStringLiteral("kind"), r.kind},
            {QStringLiteral("colour"), colour_name(r.colour)},
            {QStringLiteral("visible"), r.visible != 0}};
        // The second text: for a drill layer the format it was read in.
        if (r.label != nullptr && *r.label != '\0')
            layer[QStringLiteral("label")] = QString::fromStdU16String(GbkToWide(r.label));
        // What the items are is not told, but an edit of the board shows in
        // how many there are and how many are selected.
        if (b.core->_getLayerObjNum != nullptr) {
            int32_t selected = 0;
            layer[QStringLiteral("items")] = b.core->_getLayerObjNum(b.work, r.index, &selected);
            layer[QStringLiteral("selected")] = selected;
        }
        layers.append(layer);
    }
    return layers;
}

}  // namespace

std::unique_ptr<view_report> view_report::FromEnvironment() {
    const QString path = qEnvironmentVariable("DOVA_VIEW_REPORT");
    if (path.isEmpty()) return nullptr;
    const QString exit = qEnvironmentVariable("DOVA_EXIT_AFTER_PAINT");
    if (exit == QLatin1String("nograb")) return std::make_unique<view_report>(path, after_grab::exit_unsaved);
    return std::make_unique<view_report>(path, exit == QLatin1String("1") ? after_grab::exit : after_grab::stay);
}

view_report::view_report(QString path, after_grab then) : path_(std::move(path)), then_(then) {}

void view_report::FilesRead() {
    if (state_ == grab_state::awaiting_files || state_ == grab_state::first_paint) state_ = grab_state::next_paint;
}

void view_report::Painted(const QWidget& view, QSize visible, QRgb background, board b) {
    const QPoint at = view.mapToGlobal(QPoint(0, 0));
    const bool grab = state_ == grab_state::first_paint || state_ == grab_state::next_paint;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - program_loaded);
    QJsonObject line;
    line[QStringLiteral("ms")] = static_cast<qint64>(ms.count());
    line[QStringLiteral("paint")] = ++paints_;
    line[QStringLiteral("view")] = QJsonArray{at.x(), at.y(), view.width(), view.height()};
    line[QStringLiteral("visible")] = QJsonArray{visible.width(), visible.height()};
    line[QStringLiteral("window")] = board_window(b, visible);
    line[QStringLiteral("background")] = QColor::fromRgb(background).name();
    line[QStringLiteral("layers")] = board_layers(b);
    if (grab && then_ != after_grab::exit_unsaved) line[QStringLiteral("grab")] = path_ + QStringLiteral(".png");
    QFile f(path_);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    if (!grab) return;
    state_ = grab_state::done;
    GrabLater(QRect(at, visible));
}

void view_report::PaintedWhileWorking() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - program_loaded);
    QJsonObject line;
    line[QStringLiteral("ms")] = static_cast<qint64>(ms.count());
    line[QStringLiteral("paint")] = ++paints_;
    line[QStringLiteral("busy")] = true;
    QFile f(path_);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void view_report::GrabLater(QRect on_screen) {
    // The paint reaches the X server when the backing store is flushed,
    // after the paint handler: grab at the next turn of the event loop.
    QTimer::singleShot(0, [path = path_ + QStringLiteral(".png"), on_screen, then = then_] {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr && then != after_grab::exit_unsaved)
            screen->grabWindow(0, on_screen.x(), on_screen.y(), on_screen.width(), on_screen.height()).save(path);
        if (then != after_grab::stay) QCoreApplication::exit(0);
    });
}
