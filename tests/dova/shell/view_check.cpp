// Checks the board view on the X screen: reads the last line the program's
// view report wrote, grabs the screen, and fails unless every pixel of the
// view's visible part (and the strip beside it) is the background colour.
// Arguments: report file, picture to save.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: view_check <report> <out.png>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::fprintf(stderr, "no view report\n"), 1;
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    const QJsonObject last = QJsonDocument::fromJson(lines.back()).object();
    const QJsonArray v = last[QStringLiteral("view")].toArray();
    const QRect view(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    const QColor background(last[QStringLiteral("background")].toString());
    if (view.isEmpty() || !background.isValid()) return std::fprintf(stderr, "bad report line\n"), 1;

    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QString::fromLocal8Bit(argv[2]));
    const QRect inside = view.intersected(shot.rect());
    int wrong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) != (background.rgb() & 0xFFFFFF) && ++wrong <= 5)
                std::fprintf(stderr, "pixel %d,%d is #%06x\n", x, y, shot.pixel(x, y) & 0xFFFFFF);
    std::printf("view %d,%d %dx%d background %s: %d other pixels\n", view.x(), view.y(), view.width(), view.height(),
                qPrintable(background.name()), wrong);
    return wrong == 0 && inside == view ? 0 : 1;
}
