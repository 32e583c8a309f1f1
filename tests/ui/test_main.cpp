#include <gtest/gtest.h>

#include <QIcon>

#include "rates/number_text.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    toolkit::Application app(argc, argv);
    app.setTitle("Coatwise");
    app.RequireDerivedFormResource = true;
    QObject::connect(&app, &toolkit::Application::regionalSettingsChanged,
                     [] { coatwise::readNumberFormat(); });
    app.initialize(QIcon(":/icons/coatwise.png"));
    return RUN_ALL_TESTS();
}
