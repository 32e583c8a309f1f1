#include "gui_support.h"
#include "rates/number_text.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
    // As the program does: the separators are read again before the window
    // rewrites its numbers.
    return gui_testing::runTests(argc, argv, ":/icons/coatwise.png", [](toolkit::Application& app) {
        QObject::connect(&app, &toolkit::Application::regionalSettingsChanged,
                         [] { coatwise::readNumberFormat(); });
    });
}
