#include "services/view_toolbar.h"

#include <QAction>
#include <QBitmap>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>

namespace {

// Opaque white becomes transparent on the image, which then becomes a
// pixmap once: what a mask made from white and set on the pixmap gives,
// without the pixmap's three trips through images and a bitmap.
QPixmap masked_on_white(const QImage& picture) {
    constexpr QRgb opaque_white = 0xFFFFFFFF;
    QImage image = picture.scaled(CViewToolBar_adbmp::icon_px, CViewToolBar_adbmp::icon_px)
                       .convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (row[x] == opaque_white) row[x] = 0;
    }
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

CViewToolBar_adbmp::CViewToolBar_adbmp(QWidget* parent) : QToolBar(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(icon_px, icon_px));
}

QAction* CViewToolBar_adbmp::add_button(int command_id, const QImage& picture, const QImage& hot_picture,
                                        bool checkable, const QString& tip) {
    QIcon icon;
    const QPixmap normal = masked_on_white(picture);
    icon.addPixmap(normal, QIcon::Normal);
    // A button without a hot picture of its own is handed its normal one
    // again (the same pixels): scaled and masked once, shown in both modes.
    if (!hot_picture.isNull())
        icon.addPixmap(hot_picture.cacheKey() == picture.cacheKey() ? normal : masked_on_white(hot_picture),
                       QIcon::Active);
    QAction* action = addAction(icon, tip);
    action->setCheckable(checkable);
    action->setData(command_id);
    connect(action, &QAction::triggered, this, [this, command_id] { emit command(command_id); });
    if (QWidget* button = widgetForAction(action)) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(button_width_px, button_height_px);
    }
    actions_[command_id] = action;
    return action;
}

QAction* CViewToolBar_adbmp::action_of(int command_id) const {
    const auto found = actions_.find(command_id);
    return found == actions_.end() ? nullptr : found->second;
}

QToolButton* CViewToolBar_adbmp::button_of(int command_id) const {
    QAction* action = action_of(command_id);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

void CViewToolBar_adbmp::set_checked(int command_id, bool on) {
    if (QAction* action = action_of(command_id)) action->setChecked(on);
}

void CViewToolBar_adbmp::keyPressEvent(QKeyEvent* event) { event->accept(); }
void CViewToolBar_adbmp::keyReleaseEvent(QKeyEvent* event) { event->accept(); }
