#include "ui/style/AppTheme.h"
#include "ui/style/Icons.h"

#include <QApplication>

#include <gmock/gmock.h>

// The editor's tests run with a QApplication on the offscreen platform, in the program's style,
// with our own drawings of the symbols.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppTheme::useFusionStyle();
    Icons::setUseIconTheme(false);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
