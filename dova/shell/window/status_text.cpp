/*
 * Breaks a status text into the lines its box has room for, shortens the last one if needed, and
 * paints them. Painting and the tooltip both get their lines from shown(), which lays the text out
 * anew at each call, so they agree on what was cut.
 */
#include "shell/window/status_text.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

QString without_trailing_space(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

}  // namespace

status_text_lines StatusTextLines(const QString& text, const QFont& font, int width, int height) {
    status_text_lines out;
    if (text.isEmpty() || width <= 0) return out;
    const QFontMetrics metrics(font);
    // At least one line, even in a box lower than the font: with a spacing of 16, a height of 40
    // gives 2 lines and a height of 10 gives 1.
    const int room = std::max(1, height / std::max(1, metrics.lineSpacing()));

    QString flowing = text;
    // QTextLayout breaks lines at the separator, not at a newline. One character replaces one, so
    // text positions stay the same.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before textLength is
        // read.
        line.setLineWidth(width);
        // With room for 2, the first line passes (0 + 1 < 2) and the second (1 + 1) goes on to
        // take the rest.
        if (out.lines.size() + 1 < room) {
            out.lines << without_trailing_space(flowing.mid(line.textStart(), line.textLength()));
            continue;
        }
        // The last line there is room for takes the rest of the text.
        QString rest = without_trailing_space(flowing.mid(line.textStart()));
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
        // Compared with the trimmed rest, so dropped trailing spaces or joined lines alone do not
        // count as a cut.
        out.cut = shown != rest;
        out.lines << shown;
        break;
    }
    layout.endLayout();
    return out;
}

status_text_lines status_text_label::shown() const {
    const QRect box = contentsRect();
    return StatusTextLines(text(), font(), box.width(), box.height());
}

void status_text_label::paintEvent(QPaintEvent*) {
    const QRect box = contentsRect();
    const status_text_lines shown_lines = shown();
    const int line_height = QFontMetrics(font()).lineSpacing();
    // Centred in the box as a one-line label centres its line.
    int y = box.top() + (box.height() - static_cast<int>(shown_lines.lines.size()) * line_height) / 2;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    for (const QString& line : shown_lines.lines) {
        painter.drawText(QRect(box.left(), y, box.width(), line_height), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += line_height;
    }
}

bool status_text_label::event(QEvent* event) {
    // A tooltip set on the label itself goes to QLabel; otherwise the full text is shown, and only
    // while some of it is cut.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shown().cut) QToolTip::showText(help->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
