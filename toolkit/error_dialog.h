#pragma once

// The modal error dialog of the application's error report.

#include <QDialog>
#include <QString>

class QPushButton;

namespace toolkit {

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
