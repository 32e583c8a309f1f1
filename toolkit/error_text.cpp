/*
 * Turns an exception into text for people and for the log. Raw message bytes are first decoded by
 * prepareErrorMessage(); its result can then go into errorDialogText() or, for the log, through
 * escapedForLog(). Both shortenedLines() and escapedForLog() cut long text with shortenedLine(),
 * the first line by line, the second over the whole text at once. The functions share no state and
 * can be called in any order.
 */
#include "toolkit/error_text.h"

#include <cxxabi.h>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define COATWISE_HAS_BACKTRACE 1
#endif

#include <QStringDecoder>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace toolkit {

QString prepareErrorMessage(std::string_view message) {
    const QByteArrayView bytes(message.data(), static_cast<qsizetype>(message.size()));
    // Stateless makes a sequence cut off at the end of the message count as an error, instead of
    // being kept for a next call, so the fallback below is taken for it too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
#ifdef Q_OS_WIN
        text = QStringDecoder(QStringDecoder::System).decode(bytes);
#else
        // A UTF-8 system has no 8-bit code page; Latin-1 at least keeps every byte.
        text = QString::fromLatin1(bytes);
#endif
    }
    if (!text.isEmpty() && !text.endsWith(u'.')) text += u'.';
    return text;
}

namespace {

// With the limit of 240, the head is 180 characters, the tail 59, and the ellipsis takes the last
// one. Only lines of 241 or more are cut, so head and tail cannot overlap. Each side gives up one
// unit rather than split a surrogate pair, which makes the result slightly shorter.
QString shortenedLine(QStringView line) {
    constexpr qsizetype kHead = kLongestShownLine * 3 / 4;
    constexpr qsizetype kTail = kLongestShownLine - kHead - 1;
    if (line.size() <= kLongestShownLine) return line.toString();
    // Never between the two halves of a character outside the BMP.
    qsizetype head = kHead;
    if (line[head - 1].isHighSurrogate()) --head;
    qsizetype tail = kTail;
    if (line[line.size() - tail].isLowSurrogate()) --tail;
    return line.first(head).toString() + QChar(0x2026) + line.last(tail).toString();
}

}  // namespace

QString shortenedLines(const QString& text) {
    QString shown;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        // A length of -1 takes the rest of the text. A trailing line break leaves an empty last
        // line, so the number of lines is unchanged.
        shown += shortenedLine(QStringView(text).mid(start, end < 0 ? -1 : end - start));
        if (end < 0) return shown;
        shown += u'\n';
        start = end + 1;
    }
}

QString escapedForLog(const QString& text) {
    // Shortening comes before escaping, so an escape is never cut in half; the escaped line may
    // therefore exceed 240 characters.
    const QString shown = shortenedLine(text);
    QString line;
    line.reserve(shown.size());
    for (const QChar c : shown) {
        switch (c.unicode()) {
            case u'\\':
                line += QLatin1String("\\\\");
                break;
            case u'\n':
                line += QLatin1String("\\n");
                break;
            case u'\r':
                line += QLatin1String("\\r");
                break;
            case u'\t':
                line += QLatin1String("\\t");
                break;
            default:
                // C0, DEL, C1 and the Unicode line and paragraph separators.
                if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
                    c.unicode() == 0x2028 || c.unicode() == 0x2029)
                    line += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
                else
                    line += c;
        }
    }
    return line;
}

QString errorDialogText(const QString& preparedMessage) {
    return preparedMessage + QStringLiteral(
                                 "\r\n\r\nPress OK to ignore and risk data corruption."
                                 "\r\nPress Cancel to kill the program.");
}

std::string errorClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the
    // mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cut at the last "::" outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    // For "a::B<c::D>" start becomes 3 at the first "::"; the second lies at depth 1 and is
    // ignored, which leaves "B<c::D>".
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

std::string stackTrace() {
    std::string lines;
#ifdef COATWISE_HAS_BACKTRACE
    void* frames[64];
    // At most 64 frames are kept, counted from this function outwards.
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    for (int i = 0; i < count; ++i) {
        lines += "  ";
        lines += symbols ? symbols[i] : "?";
        lines += '\n';
    }
    // The strings lie in the same block as the array, so this one call releases them all; a null
    // result is harmless here and shows as "?" above.
    std::free(symbols);
#endif
    return lines;
}

}  // namespace toolkit
