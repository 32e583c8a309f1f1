#include <gtest/gtest.h>

#include <QIcon>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    toolkit::Application app(argc, argv);
    app.setTitle("Coatwise");
    app.RequireDerivedFormResource = true;
    app.initialize(QIcon());
    return RUN_ALL_TESTS();
}
