#pragma once

// The error dialog and the texts it shows.

#include <QDialog>
#include <QString>
#include <exception>
#include <string>
#include <string_view>

class QPushButton;

namespace toolkit {

// An error's message as the dialog shows it: bytes that are not valid UTF-8 are
// taken as the system's 8-bit code page (Latin-1 where the system has none), and
// a full stop is added unless the text is empty or already ends with one.
QString prepareErrorMessage(std::string_view message);

// "<message>\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the
// program."
QString errorDialogText(const QString& preparedMessage);

// The error's class name without namespaces, e.g. "EConvertError".
std::string errorClassName(const std::exception& error);

// The calling thread's stack, one frame a line ("" where the platform gives none).
std::string stackTrace();

// Thrown for anything that is not a std::exception, so it can still be reported.
class UnknownException : public std::exception {
public:
    const char* what() const noexcept override { return "Unknown exception"; }
};

// Modal OK/Cancel question with the error icon. OK is the default button;
// Escape and the title bar's close answer Cancel (rejected).
class ErrorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr char kObjectName[] = "ErrorDialog";

    ErrorDialog(const QString& title, const QString& text, QWidget* parent);

    QString text() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Ctrl+C copies the text

private:
    QString text_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace toolkit
