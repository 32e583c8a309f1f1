#pragma once

// The toolkit's debug log, kept only when the command line names a file
// (command_line.h): one line per reported error (time, class, message, what
// was going on), then its stack trace indented. The file must be a regular file
// or not exist yet (it is created with mode 0600); anything else, a FIFO
// without a reader, a device, a directory, is passed over, so writing never
// blocks. Writing never fails loudly: the log must not be why a report fails.

#include <QByteArray>
#include <exception>
#include <utility>

namespace toolkit {

class DebugLog {
public:
    explicit DebugLog(QByteArray path) : path_(std::move(path)) {}

    bool on() const { return !path_.isEmpty(); }
    // `context` says what was going on, e.g. "escaped the message loop".
    void write(const std::exception& error, const char* context = nullptr) const noexcept;

private:
    QByteArray path_;  // the bytes as given: any name the file system takes
};

}  // namespace toolkit
