#pragma once

// The application object: title, start-up settings, forms, the message loop,
// hints, and the report of every error that leaves an event handler.
//
// Every event goes through notify(): exceptions are caught there and passed to
// HandleException, so Qt never sees one. Handlers that Qt's own code calls hand
// theirs over through the ExceptionRelay (exception_relay.h).
//
// Command line: "--debug-log=FILE" appends each reported error's class, message
// and a stack trace to FILE, a regular file (created with mode 0600). Nothing
// is written without it. No other argument reaches Qt: its own options
// (-reverse, -style, -qwindowgeometry, ...) would change the window.

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QPointer>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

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

    // A form class without a stored layout is an error (EResNotFound), not an empty form.
    bool RequireDerivedFormResource = false;
    // Errors that leave handlers are reported; switched off, they propagate.
    bool CaptureExceptions = true;

    void initialize(const QIcon& icon);

    // Constructs F and builds it from the layout compiled for F's class name (a
    // class without one is EResNotFound while RequireDerivedFormResource is on). The first
    // form created is the main form; closing it terminates the application.
    // The application owns the forms.
    template <class F>
    F* createForm();
    Form* mainForm() const { return mainForm_; }

    int run();  // shows the main form, runs the message loop, returns the exit code
    void terminate();

    // Reports `error` (dialog unless silenced or not initialised), returns after
    // OK; Cancel exits with 0. A second error during a report, or a failure of
    // the report itself, is logged as far as possible and exits with 217.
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
    void writeDebugLog(const std::exception& error, const char* context = nullptr) noexcept;

    QString title_;
    bool initialized_ = false;
    bool terminated_ = false;
    bool handling_ = false;
    bool noMoreMessages_ = false;
    QByteArray debugLogPath_;  // the bytes as given: any name the file system takes
    std::unique_ptr<Hints> hints_;
    std::unique_ptr<ClickTracker> clicks_;
    std::vector<QPointer<Form>> forms_;
    QPointer<Form> mainForm_;
};

template <class F>
F* Application::createForm() {
    static_assert(std::is_base_of_v<Form, F>, "forms derive from toolkit::Form");
    auto form = std::make_unique<F>();
    form->build(RequireDerivedFormResource);
    F* raw = form.release();
    adoptForm(raw);
    return raw;
}

}  // namespace toolkit
