/*
 * Passes the command line and an icon resource path to runTests.
 */
#include "gui_support.h"

int main(int argc, char** argv) {
    return gui_testing::runTests(argc, argv, ":/icons/coatwise.png");
}
