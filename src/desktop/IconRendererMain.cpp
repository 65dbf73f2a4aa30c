// Renders the application icon's SVG into the PNG sizes of the hicolor theme at build time, so
// that the PNGs always match the drawing and no image is kept twice in the repository.
//
// Usage: orvane_icon_renderer SVG OUTPUT-FOLDER NAME SIZE...
// writes OUTPUT-FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() < 5) {
        errors << "usage: orvane_icon_renderer SVG OUTPUT-FOLDER NAME SIZE...\n";
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        errors << arguments.at(1) << ": not a valid SVG file\n";
        return 1;
    }
    const QString name = arguments.at(3);
    for (const QString& sizeText : arguments.mid(4)) {
        bool isNumber = false;
        const int size = sizeText.toInt(&isNumber);
        if (!isNumber || size <= 0 || size > 1024) {
            errors << sizeText << ": not an icon size\n";
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();

        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2), QString::number(size));
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            errors << path << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
