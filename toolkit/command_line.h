#pragma once

// The command line as the toolkit takes it. "--debug-log=FILE" asks for the
// debug log (debug_log.h); nothing else means anything to the program. Qt is
// given the program's name alone: its own options (-reverse, -style,
// -qwindowgeometry, ...) would change the window.

#include <QByteArray>

namespace toolkit {

// The FILE of the last "--debug-log=FILE", as bytes: any name the file system
// takes. Empty when there is none.
QByteArray debugLogPathFrom(int argc, char** argv);

// What QApplication is given: argc 1 and the program's name. Qt keeps
// references to both for the application's lifetime, so they are static.
int& qtArgumentCount(char** argv);
char** qtArguments();

}  // namespace toolkit
