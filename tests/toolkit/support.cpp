#include "support.h"

#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <utility>

#include "toolkit/error_report.h"

namespace toolkit_test {

void TLayoutForm::ComboBox2Click() {
    events << "ComboBox2Click " + texts();
    if (onComboBox2Click) onComboBox2Click();
}

void TLayoutForm::ShowHint() {
    const QString hint = toolkit_test::app().hint();
    events << "ShowHint";
    if (!hint.isEmpty()) {
        StatusBar1->setSimplePanel(true);
        StatusBar1->setSimpleText(hint);
    } else {
        StatusBar1->setSimpleText(kInstruction);
    }
}

void TLayoutForm::bindComponents() {
    Label1 = component<toolkit::Label>("Label1");
    Label2 = component<toolkit::Label>("Label2");
    Label3 = component<toolkit::Label>("Label3");
    GroupBox1 = component<toolkit::GroupBox>("GroupBox1");
    ComboBox1 = component<toolkit::ComboBox>("ComboBox1");
    ComboBox2 = component<toolkit::ComboBox>("ComboBox2");
    PBEdit1 = component<toolkit::ReadOnlyEdit>("PBEdit1");
    StatusBar1 = component<toolkit::StatusBar>("StatusBar1");
    ApplicationProperties1 = component<toolkit::ApplicationProperties>("ApplicationProperties1");
}

QPoint Mouse::fieldOf(const toolkit::ComboBox* combo) {
    return combo->lineEdit()->geometry().center();
}

QPoint Mouse::buttonOf(const toolkit::ComboBox* combo) {
    return {combo->width() - 6, combo->height() / 2};
}

void Mouse::move(QWidget* target, QPoint pos) {
    send(QEvent::MouseMove, target, pos, Qt::NoButton);
}

void Mouse::press(QWidget* target, QPoint pos, Qt::MouseButton button) {
    held_ |= button;
    send(QEvent::MouseButtonPress, target, pos, button);
}

void Mouse::release(QWidget* target, QPoint pos, Qt::MouseButton button) {
    held_ &= ~button;
    send(QEvent::MouseButtonRelease, target, pos, button);
}

void Mouse::wheel(QWidget* target) {
    QWindow* window = target->window()->windowHandle();
    const QPoint global = target->mapToGlobal(target->rect().center());
    QWheelEvent event(window->mapFromGlobal(global), global, {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

void Mouse::send(QEvent::Type type, QWidget* target, QPoint pos, Qt::MouseButton button) {
    QWindow* window = target->window()->windowHandle();
    const QPoint global = target->mapToGlobal(pos);
    clock_ += 1;
    qt_handleMouseEvent(window, window->mapFromGlobal(global), global, held_, button, type,
                        Qt::NoModifier, static_cast<int>(clock_));
}

void FormTest::SetUp() {
    form = std::make_unique<TLayoutForm>();
    form->build();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    startEvents = std::exchange(form->events, {});
    mouse.wait(10'000);
}

void FormTest::TearDown() {
    if (!form) return;
    form->ComboBox1->hidePopup();
    form->ComboBox2->hidePopup();
    mouse.move(form.get(), {2, 2});
    form.reset();
}

toolkit::Application& app() {
    return *toolkit::Application::instance();
}

void whenErrorDialogOpens(std::function<void(toolkit::ErrorDialog&)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<toolkit::ErrorDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

}  // namespace toolkit_test
