#pragma once
// The forms of the toolkit's tests, kept apart from support.h (which brings in
// GoogleTest): the broken-layout tests build a layout against them alone.

#include <QStringList>
#include <functional>
#include <memory>

#include "toolkit/application_properties.h"
#include "toolkit/combo_box.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace Ui {
class TLayoutForm;
}  // namespace Ui

namespace toolkit::test {

// Built from forms/TLayoutForm.ui; its handlers write what they saw to `events`.
class TLayoutForm : public toolkit::Form {
    Q_OBJECT
public:
    TLayoutForm();
    ~TLayoutForm() override;

    toolkit::Label* Label1 = nullptr;
    toolkit::Label* Label2 = nullptr;
    toolkit::Label* Label3 = nullptr;
    toolkit::GroupBox* GroupBox1 = nullptr;
    toolkit::ComboBox* ComboBox1 = nullptr;
    toolkit::ComboBox* ComboBox2 = nullptr;
    toolkit::ReadOnlyEdit* PBEdit1 = nullptr;
    toolkit::StatusBar* StatusBar1 = nullptr;
    toolkit::ApplicationProperties* ApplicationProperties1 = nullptr;

    QStringList events;
    std::function<void()> onComboBox2Click;  // runs after the event is recorded; may throw

public slots:
    void FormCreate() { events << "FormCreate"; }
    void FormShow() { events << "FormShow"; }
    void ComboBox1Click() { events << "ComboBox1Click " + texts(); }
    void ComboBox2Click();
    void ComboBox1Change() { events << "ComboBox1Change " + ComboBox1->currentText(); }
    void ComboBox1Select() { events << "ComboBox1Select"; }
    void ShowHint();

private:
    std::unique_ptr<Ui::TLayoutForm> ui;
    QString texts() const { return ComboBox1->currentText() + "/" + ComboBox2->currentText(); }
};

// A form class that has no layout.
class TNoLayoutForm : public toolkit::Form {
    Q_OBJECT
};

}  // namespace toolkit::test
