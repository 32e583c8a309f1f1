#include "ui/main_window.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>
#include <type_traits>

#include "rates/rate_lookup.h"
#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/group_box.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"
#include "ui_TForm1.h"

namespace coatwise {

std::string MetalGroup::densityText() const { return densitySelector->currentText().toStdString(); }

std::string MetalGroup::efficiencyText() const {
    return efficiencySelector->currentText().toStdString();
}

void MetalGroup::setResultText(const std::string& text) {
    resultField->setText(QString::fromStdString(text));
}

TForm1::TForm1(QWidget* parent) : toolkit::Form(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);

    // One row per Metal, in Metal order: a metal's controls in the layout.
    const MetalGroup layoutGroups[] = {
        {ui->GroupBox1, ui->ComboBox1, ui->ComboBox2, ui->PBEdit1},    // Zinc
        {ui->GroupBox2, ui->ComboBox3, ui->ComboBox4, ui->PBEdit2},    // Cadmium
        {ui->GroupBox3, ui->ComboBox5, ui->ComboBox6, ui->PBEdit3},    // Copper
        {ui->GroupBox4, ui->ComboBox7, ui->ComboBox8, ui->PBEdit4},    // Nickel
        {ui->GroupBox5, ui->ComboBox9, ui->ComboBox10, ui->PBEdit5},   // Iron
        {ui->GroupBox6, ui->ComboBox11, ui->ComboBox12, ui->PBEdit6},  // Tin
        {ui->GroupBox7, ui->ComboBox13, ui->ComboBox14, ui->PBEdit7},  // Chromium
        {ui->GroupBox8, ui->ComboBox15, ui->ComboBox16, ui->PBEdit8},  // Silver
    };
    // std::array would take a missing row as one of null pointers, found only
    // when that metal's selector is clicked.
    static_assert(std::extent_v<decltype(layoutGroups)> == metalCount,
                  "a metal of allMetals (rates/rate_table.h) has no group in the window: give it "
                  "a group box, two selectors and a result field in ui/TForm1.ui, two click "
                  "handlers in TForm1 and a row here");
    std::copy(std::begin(layoutGroups), std::end(layoutGroups), groups_.begin());
    for (std::size_t m = 0; m < groups_.size(); ++m) {
        const MetalGroup& g = groups_[m];
        for (toolkit::ComboBox* selector : {g.densitySelector, g.efficiencySelector}) {
            QStringList items;
            for (int i = 0; i < selector->count(); ++i) items << selector->itemText(i);
            storedItems_.push_back({selector, items});
        }
        storedResults_[m] = g.resultField->text();
    }
    showNumbersWithCurrentSeparator();
    connect(toolkit::Application::instance(), &toolkit::Application::regionalSettingsChanged, this,
            &TForm1::followRegionalSettings);
    layoutBuilt();
}

TForm1::~TForm1() = default;

toolkit::StatusBar* TForm1::statusBar() const { return ui->StatusBar1; }

void TForm1::followRegionalSettings() {
    // In this order: the numbers are rewritten with the separator just read.
    readNumberFormat();
    showNumbersWithCurrentSeparator();
}

void TForm1::showNumbersWithCurrentSeparator() {
    // A separator byte that is not printable ASCII cannot stand alone in the
    // window's UTF-8 texts; the stored comma texts are the best left then.
    const char byte = currentNumberFormat().decimalSeparator;
    const QChar separator = byte > ' ' && byte < 0x7f ? QLatin1Char(byte) : QLatin1Char(',');
    auto shown = [](QString stored, QChar with) { return stored.replace(QLatin1Char(','), with); };

    for (const auto& [selector, stored] : storedItems_) {
        // A text the user typed stays as typed; one picked from the list follows
        // its item. Rewriting the current item rewrites the field too, so a typed
        // text is put back. Nobody typed anything: no change event.
        const QSignalBlocker quiet(selector);
        const int current = selector->currentIndex();
        const QString typed = selector->currentText();
        const int cursor = selector->lineEdit()->cursorPosition();
        const bool showsItem = current >= 0 && typed == selector->itemText(current);
        for (int i = 0; i < selector->count() && i < stored.size(); ++i) {
            selector->setItemText(i, shown(stored[i], separator));
        }
        if (showsItem) {
            selector->setEditText(selector->itemText(current));
        } else if (selector->currentText() != typed) {
            selector->setEditText(typed);
            selector->lineEdit()->setCursorPosition(cursor);
        }
    }
    // A start result is rewritten while it is still in view; a rate the lookup
    // wrote keeps its text until the next lookup.
    for (std::size_t m = 0; m < groups_.size(); ++m) {
        toolkit::ReadOnlyEdit* field = groups_[m].resultField;
        if (field->text() == shown(storedResults_[m], shownSeparator_)) {
            field->setText(shown(storedResults_[m], separator));
        }
    }
    shownSeparator_ = separator;
}

void TForm1::showRateOf(Metal metal) { showRate(metal, groups_[static_cast<std::size_t>(metal)]); }

void TForm1::ComboBox1Click() { showRateOf(Metal::Zinc); }
void TForm1::ComboBox2Click() { showRateOf(Metal::Zinc); }
void TForm1::ComboBox3Click() { showRateOf(Metal::Cadmium); }
void TForm1::ComboBox4Click() { showRateOf(Metal::Cadmium); }
void TForm1::ComboBox5Click() { showRateOf(Metal::Copper); }
void TForm1::ComboBox6Click() { showRateOf(Metal::Copper); }
void TForm1::ComboBox7Click() { showRateOf(Metal::Nickel); }
void TForm1::ComboBox8Click() { showRateOf(Metal::Nickel); }
void TForm1::ComboBox9Click() { showRateOf(Metal::Iron); }
void TForm1::ComboBox10Click() { showRateOf(Metal::Iron); }
void TForm1::ComboBox11Click() { showRateOf(Metal::Tin); }
void TForm1::ComboBox12Click() { showRateOf(Metal::Tin); }
void TForm1::ComboBox13Click() { showRateOf(Metal::Chromium); }
void TForm1::ComboBox14Click() { showRateOf(Metal::Chromium); }
void TForm1::ComboBox15Click() { showRateOf(Metal::Silver); }
void TForm1::ComboBox16Click() { showRateOf(Metal::Silver); }

// The layout binds these three events; a missing slot would stop the build.
void TForm1::ComboBox1Change() {}
void TForm1::FormCreate() {}
void TForm1::FormShow() {}

void TForm1::ShowHint() {
    ui->StatusBar1->followHint(toolkit::Application::instance()->hint(), instructionText);
}

}  // namespace coatwise
