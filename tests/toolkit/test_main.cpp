/*
 * Hands the command line to runTests and returns its result.
 */
#include "gui_support.h"

int main(int argc, char** argv) { return toolkit::test::runTests(argc, argv, QString()); }
