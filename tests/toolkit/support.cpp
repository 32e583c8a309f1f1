#include "support.h"

#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <utility>

#include "toolkit/error_dialog.h"

namespace toolkit::test {

void TLayoutForm::ComboBox2Click() {
    events << "ComboBox2Click " + texts();
    if (onComboBox2Click) onComboBox2Click();
}

void TLayoutForm::ShowHint() {
    events << "ShowHint";
    StatusBar1->followHint(app().hint(), kInstruction);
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

toolkit::Application& app() { return *toolkit::Application::instance(); }

}  // namespace toolkit::test
