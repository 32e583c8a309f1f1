#pragma once

// The texts of an error report: the dialog's message, the error's class name
// and the stack, shared by the error dialog, the debug log and start-up.

#include <QString>
#include <exception>
#include <string>
#include <string_view>

namespace toolkit {

// An error's message as the dialog shows it: bytes that are not valid UTF-8 are
// taken as the system's 8-bit code page (Latin-1 where the system has none), and
// a full stop is added unless the text is empty or already ends with one.
QString prepareErrorMessage(std::string_view message);

// "<message>\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the
// program."
QString errorDialogText(const QString& preparedMessage);

// A text as a person can take it in: a line longer than kLongestShownLine
// characters keeps its beginning and its end, and "…" stands for the middle.
// A megabyte pasted into a selector comes back in its error message; shown or
// logged whole it would take the screen (and the memory) with it.
inline constexpr qsizetype kLongestShownLine = 240;
QString shortenedLines(const QString& text);

// `text` as one line of the debug log, shortened as above: line breaks and
// other control characters are written as \n, \t, \x{HH} (and a backslash as
// \\), so that nothing the user typed can begin a record of its own.
QString escapedForLog(const QString& text);

// The error's class name without namespaces, e.g. "EConvertError".
std::string errorClassName(const std::exception& error);

// The calling thread's stack, one frame a line ("" where the platform gives none).
std::string stackTrace();

// Thrown for anything that is not a std::exception, so it can still be reported.
class UnknownException : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

}  // namespace toolkit
