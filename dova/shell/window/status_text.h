#pragma once

#include <QLabel>
#include <QStringList>

class QFont;

// What a status box shows of a text: the text wrapped at word boundaries
// (inside a word only when the word alone is wider than the box), as many
// lines as the box is tall, at least one. When text is left over, the last
// line shown takes it and is cut with an ellipsis.
struct status_text_lines {
    QStringList lines;
    bool cut = false;  // the lines do not hold the whole text
};
status_text_lines StatusTextLines(const QString& text, const QFont& font, int width, int height);

// A text of the main window's status row. The row's boxes are fixed by the
// window's pixel rules and a measurement or selection line is often wider
// than its box: this label wraps onto the lines its box holds and marks a cut
// with an ellipsis, where a plain label would clip the text unseen; its tool
// tip then gives the whole text. text() is always the whole text.
class status_text_label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    status_text_lines shown() const;
};
