#include "toolkit/error_report.h"

#include <cxxabi.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define COATWISE_HAS_BACKTRACE 1
#endif

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace toolkit {

QString prepareErrorMessage(std::string_view message) {
    const QByteArrayView bytes(message.data(), static_cast<qsizetype>(message.size()));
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

QString errorDialogText(const QString& preparedMessage) {
    return preparedMessage + QStringLiteral(
                                 "\r\n\r\nPress OK to ignore and risk data corruption."
                                 "\r\nPress Cancel to kill the program.");
}

std::string errorClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cut at the last "::" outside template arguments.
    int depth = 0;
    std::size_t start = 0;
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
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    for (int i = 0; i < count; ++i) {
        lines += "  ";
        lines += symbols ? symbols[i] : "?";
        lines += '\n';
    }
    std::free(symbols);
#endif
    return lines;
}

ErrorDialog::ErrorDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), text_(text) {
    setObjectName(kObjectName);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    // The label lays lines out on "\n"; a bare "\r" would show as a glyph.
    auto* message = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    message->setObjectName("ErrorText");
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Placed by hand rather than by a QDialogButtonBox: some platform styles put
    // Cancel first, and the order here is fixed.
    ok_ = new QPushButton(QStringLiteral("&OK"));
    ok_->setObjectName("OkButton");
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName("CancelButton");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok_->setFocus();
}

void ErrorDialog::keyPressEvent(QKeyEvent* event) {
    // As system message boxes do: Ctrl+C puts the whole report on the
    // clipboard, for the user to paste into a note to whoever supports them.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text_);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace toolkit
