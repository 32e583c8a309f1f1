#pragma once

// The application object: title, forms, the message loop, and the capture and
// report of every error that leaves an event handler.
//
// Every event goes through notify(), the one place where errors are caught and
// passed to HandleException. The toolkit raises every signal that a handler
// listens to through the ExceptionRelay (exception_relay.h), which holds the
// handler's error while Qt's code is on the stack; notify() throws it on once
// Qt has returned, so Qt never sees one.
//
// Beside it, each in a file of its own: the command line (command_line.h), the
// debug log it may ask for (debug_log.h), the Windows settings-change filter
// (setting_change_filter.h), the hint machine (hints.h) and the click rule of
// the selectors (click_tracker.h).

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "toolkit/debug_log.h"
#include "toolkit/form.h"

namespace toolkit {

class ClickTracker;
class Hints;

// The exit code of a program that an error ended: one that escaped start-up,
// or one that came while another was being reported.
inline constexpr int abnormalExitCode = 217;

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;
    static Application* instance();

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // Errors that leave handlers are reported; switched off, they propagate.
    bool CaptureExceptions = true;

    void initialize(const QIcon& icon);

    // Constructs F, which builds itself from its layout. The first form created
    // is the main form; closing it terminates the application. The application
    // owns the forms.
    template <class F>
    F* createForm();
    Form* mainForm() const { return mainForm_; }

    int run();  // shows the main form, runs the message loop, returns the exit code
    void terminate();

    // Reports `error` (dialog unless silenced or not initialised), returns after
    // OK; Cancel exits with 0. A second error during a report, or a failure of
    // the report itself, is logged as far as possible and exits with 217. An
    // error raised once the dialog has been answered is input after the
    // report: it is reported in turn when this report has ended.
    void HandleException(const std::exception& error) noexcept;
    // For an error that escapes start-up: reports it, returns the exit code 217.
    [[nodiscard]] int reportStartupError(const std::exception& error);

    // The current hint text, and the hint machine that tells its listeners
    // (last registered first) when the text changes.
    QString hint() const;
    Hints& hints() { return *hints_; }

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // The user's regional settings (number separators among them) have changed.
    void regionalSettingsChanged();

protected:
    bool event(QEvent* event) override;
    // Shows the error dialog; true when the user chose OK.
    virtual bool askWhetherToGoOn(const QString& dialogText);

private:
    void adoptForm(Form* form);
    bool dispatch(QObject* receiver, QEvent* event);
    void cancelMouseMode();
    void report(const std::exception& error);
    // HandleException for the exception in flight; called from a catch block.
    void handleCurrentException() noexcept;

    QString title_;
    bool initialized_ = false;
    bool terminated_ = false;
    bool handling_ = false;
    bool reportAnswered_ = false;
    std::exception_ptr afterAnswer_;
    bool noMoreMessages_ = false;
    DebugLog debugLog_;
    std::unique_ptr<Hints> hints_;
    std::unique_ptr<ClickTracker> clicks_;
    std::vector<QPointer<Form>> forms_;
    QPointer<Form> mainForm_;
};

template <class F>
F* Application::createForm() {
    static_assert(std::is_base_of_v<Form, F>, "forms derive from toolkit::Form");
    auto form = std::make_unique<F>();
    adoptForm(form.get());
    return form.release();
}

}  // namespace toolkit
