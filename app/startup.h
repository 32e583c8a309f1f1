#pragma once
// The program from start to exit:
//   floating-point environment -> number format -> plugin folder (Windows) ->
//   application object -> title -> initialisation with the icon -> the
//   window's fonts -> main window from its compiled layout -> message loop ->
//   exit code.
// An error before the application object exists is printed on standard error
// (no window can be shown yet) and ends the program with 217; later start-up
// errors go to the application object's report.

#include <exception>
#include <stdexcept>
#include <string>

namespace coatwise {

int runProgram(int argc, char** argv);

// The window system could not be opened; `detail` is what the platform said.
class ENoDisplay : public std::runtime_error {
public:
    explicit ENoDisplay(const std::string& detail);
};

// Points each of the standard descriptors 0, 1 and 2 that is closed at /dev/null.
void reopenClosedStandardStreams();

// The text printed for an error that escapes before the application object
// exists: "An unhandled exception occurred at $XXXXXXXX :", then the class
// name and message, then code addresses.
std::string unhandledExceptionText(const std::exception& error, const void* address);

}  // namespace coatwise
