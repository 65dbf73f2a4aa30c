#include <QGuiApplication>

#include <gmock/gmock.h>

// Icons need a GUI application (on the offscreen platform under ctest).
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
