#pragma once
// The calculator's one window, built from its layout (TForm1.ui, compiled by uic).
//
// How a rate reaches the screen: the user clicks a selector of a metal's group;
// the toolkit raises that selector's click(); its handler ComboBoxNClick calls
// showRate for the group's metal; showRate reads the group's two selector texts,
// looks the pair up in the metal's table and writes the rate into the group's
// result field. Nothing else runs a lookup: picking or typing only changes texts.
// Alongside, every change of the application's hint text reaches ShowHint,
// which keeps the status bar in step with the control under the pointer.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rates/rate_table.h"
#include "toolkit/form.h"

namespace toolkit {
class ComboBox;
class GroupBox;
class ReadOnlyEdit;
class StatusBar;
}  // namespace toolkit

namespace Ui {
class Form1;  // uic's code for TForm1.ui (its root, Form1): the controls as typed members
}  // namespace Ui

namespace coatwise {

// The controls of one metal.
struct MetalGroup {
    toolkit::GroupBox* groupBox = nullptr;
    toolkit::ComboBox* densitySelector = nullptr;
    toolkit::ComboBox* efficiencySelector = nullptr;
    toolkit::ReadOnlyEdit* resultField = nullptr;

    std::string densityText() const;
    std::string efficiencyText() const;
    void setResultText(const std::string& text);
};

// Shown in the status bar when the pointer is over nothing that has a hint.
inline const QString instructionText = QStringLiteral(
    " Для выполнения расчетов выбрать значения из выпадающих списков и щелкнуть мышью по "
    "любому из полей выбора");

class TForm1 : public toolkit::Form {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    toolkit::StatusBar* statusBar() const;

    // The user's regional settings changed: the number separators are read
    // again, then the window's numbers follow them.
    void followRegionalSettings();

public slots:
    void ComboBox1Click();
    void ComboBox2Click();
    void ComboBox3Click();
    void ComboBox4Click();
    void ComboBox5Click();
    void ComboBox6Click();
    void ComboBox7Click();
    void ComboBox8Click();
    void ComboBox9Click();
    void ComboBox10Click();
    void ComboBox11Click();
    void ComboBox12Click();
    void ComboBox13Click();
    void ComboBox14Click();
    void ComboBox15Click();
    void ComboBox16Click();
    void ComboBox1Change();
    void FormCreate();
    void FormShow();
    void ShowHint();

private:
    void showRateOf(Metal metal);
    // The list items and start results are stored with a decimal comma; they are
    // shown with the user's decimal separator so that the program accepts the
    // numbers it offers.
    void showNumbersWithCurrentSeparator();

    std::unique_ptr<Ui::Form1> ui;
    std::array<MetalGroup, metalCount> groups_{};  // in Metal order
    // Each selector with its items as the layout stores them; per result field, its start text.
    std::vector<std::pair<toolkit::ComboBox*, QStringList>> storedItems_;
    std::array<QString, metalCount> storedResults_;
    QChar shownSeparator_ = QLatin1Char(',');
};

}  // namespace coatwise
