// main of the widget tests: the client's application object (offscreen) around GoogleTest.
#include <gtest/gtest.h>

#include "qrnapplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qrn::client::QrnApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
