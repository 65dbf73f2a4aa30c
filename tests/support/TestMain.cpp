#include <QCoreApplication>

#include <gmock/gmock.h>

// Every test runs with a Qt event loop available, as the program's objects expect.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
