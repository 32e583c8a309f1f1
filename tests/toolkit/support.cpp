/*
 * Builds the test form from its generated layout and gives each FormTest case a shown, active one,
 * then clears it away.
 */
#include "support.h"

#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <utility>

#include "toolkit/error_dialog.h"
#include "ui_TLayoutForm.h"

namespace toolkit::test {

void TLayoutForm::ComboBox2Click() {
    events << "ComboBox2Click " + texts();
    // Runs after the event is recorded, so the entry stays even if the callback throws.
    if (onComboBox2Click) onComboBox2Click();
}

void TLayoutForm::ShowHint() {
    events << "ShowHint";
    StatusBar1->followHint(app().hint(), kInstruction);
}

TLayoutForm::TLayoutForm() : ui(std::make_unique<Ui::TLayoutForm>()) {
    ui->setupUi(this);
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Label3 = ui->Label3;
    GroupBox1 = ui->GroupBox1;
    ComboBox1 = ui->ComboBox1;
    ComboBox2 = ui->ComboBox2;
    PBEdit1 = ui->PBEdit1;
    StatusBar1 = ui->StatusBar1;
    ApplicationProperties1 = ui->ApplicationProperties1;
    // Comes last, so that handlers find the widget pointers set.
    layoutBuilt();
}

// Defined here, where Ui::TLayoutForm is a complete type, as unique_ptr needs to delete it.
TLayoutForm::~TLayoutForm() = default;

void FormTest::SetUp() {
    form = std::make_unique<TLayoutForm>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    startEvents = std::exchange(form->events, {});
    mouse.wait(10'000);
}

void FormTest::TearDown() {
    // A test may have destroyed the form itself.
    if (!form) return;
    form->ComboBox1->hidePopup();
    form->ComboBox2->hidePopup();
    mouse.move(form.get(), {2, 2});
    form.reset();
}

toolkit::Application& app() { return *toolkit::Application::instance(); }

}  // namespace toolkit::test
