#include "toolkit/debug_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <string>

#include "toolkit/error_text.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolkit {

namespace {

// Appends `record` to the file at `path` if it is a regular file or can be
// created as one. Never blocks: a FIFO without a reader, a device or a
// directory is passed over.
void appendToRegularFile(const QByteArray& path, const QByteArray& record) {
#ifdef Q_OS_UNIX
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const char* data = record.constData();
        qsizetype left = record.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            data += written;
            left -= written;
        }
    }
    ::close(fd);
#else
    QFile file(QString::fromLocal8Bit(path));
    if (file.exists() && !QFileInfo(file).isFile()) return;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(record);
#endif
}

}  // namespace

void DebugLog::write(const std::exception& error, const char* context) const noexcept {
    if (!on()) return;
    try {
        // One line per error, then its stack indented: escapedForLog keeps
        // whatever the user typed on that one line.
        QString head = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' +
                       escapedForLog(QString::fromStdString(errorClassName(error))) +
                       QStringLiteral(": ") + escapedForLog(prepareErrorMessage(error.what()));
        if (context) head += QStringLiteral(" (%1)").arg(QLatin1String(context));
        const std::string stack = stackTrace();
        QByteArray record = head.toUtf8() + '\n';
        record += stack.empty() ? QByteArray("  (no stack trace on this platform)\n")
                                : QByteArray::fromStdString(stack);
        appendToRegularFile(path_, record);
    } catch (...) {
        // Best effort: the log must never be the reason a report fails.
    }
}

}  // namespace toolkit
