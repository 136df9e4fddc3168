// Renders the application's SVG icon as the PNG sizes desktops look up:
//   kardia-render-icons ICON.svg OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<size>x<size>/kardia.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    // The program name, the icon, the folder and one size already make argc 4. Exit code 2 means
    // bad arguments, 1 a failed read or write.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        // toInt() gives 0 for text that is not a number or does not fit an int, so such input
        // stops here along with negative sizes. Icons written for earlier sizes stay.
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels; the fill keeps them from showing where the
        // drawing leaves gaps.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Both %1 markers take the same number: 48 gives "48x48".
        const QString dir = QStringLiteral("%1x%1").arg(size);
        if (!output.mkpath(dir) || !image.save(output.filePath(dir + QStringLiteral("/kardia.png")))) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
