#pragma once

#include <QImage>
#include <QToolBar>

#include <map>

class QAction;
class QToolButton;

// A toolbar whose buttons never take the focus, so keys typed after a
// button click still go to the window that had the focus. Buttons are
// known by their command ids.
class CViewToolBar_adbmp : public QToolBar {
    Q_OBJECT
public:
    static constexpr int button_width_px = 27;
    static constexpr int button_height_px = 26;
    static constexpr int icon_px = 20;

    explicit CViewToolBar_adbmp(QWidget* parent = nullptr);

    // Adds a button: picture and hot picture (shown under the mouse) are
    // drawn with their white pixels transparent. Clicks emit command(id).
    QAction* add_button(int command_id, const QImage& picture, const QImage& hot_picture, bool checkable,
                        const QString& tip = {});
    QAction* action_of(int command_id) const;
    QToolButton* button_of(int command_id) const;
    void set_checked(int command_id, bool on);

signals:
    void command(int command_id);

protected:
    // Keys addressed to the toolbar itself go nowhere.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::map<int, QAction*> actions_;
};
