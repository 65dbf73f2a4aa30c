#include <QApplication>
#include <QStyleFactory>

#include <gmock/gmock.h>

// Widget tests run with a QApplication on the offscreen platform, in the program's own style, so
// that what they measure and find is what the program shows.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
