#include "ui/main_window.h"

#include <QFont>
#include <QLineEdit>
#include <QSignalBlocker>
#ifdef Q_OS_WIN
#include <QFontDatabase>
#endif

#include "rates/rate_lookup.h"
#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/group_box.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace coatwise {

std::string MetalGroup::densityText() const { return densitySelector->currentText().toStdString(); }

std::string MetalGroup::efficiencyText() const {
    return efficiencySelector->currentText().toStdString();
}

void MetalGroup::setResultText(const std::string& text) {
    resultField->setText(QString::fromStdString(text));
}

TForm1::TForm1(QWidget* parent) : toolkit::Form(parent) {
    // Verdana is rarely installed off Windows. DejaVu Sans, of the free fonts
    // with Cyrillic, comes closest to its label sizes (title 501 px wide for
    // 484, "Dk, А/кв.дм" 78 × 16 for 79 × 16); fontconfig alone might pick another.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
#ifdef Q_OS_WIN
    // Wine has no Verdana and, with its own fonts, Qt draws no text in the
    // selectors and result fields: the program carries DejaVu Sans itself.
    static const int bundledFont =
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSans.ttf"));
    (void)bundledFont;
#endif
}

void TForm1::bindComponents() {
    for (std::size_t m = 0; m < groups_.size(); ++m) {
        const int n = static_cast<int>(m);
        MetalGroup& g = groups_[m];
        g.groupBox = component<toolkit::GroupBox>(QStringLiteral("GroupBox%1").arg(n + 1));
        g.densitySelector =
            component<toolkit::ComboBox>(QStringLiteral("ComboBox%1").arg(2 * n + 1));
        g.efficiencySelector =
            component<toolkit::ComboBox>(QStringLiteral("ComboBox%1").arg(2 * n + 2));
        g.resultField = component<toolkit::ReadOnlyEdit>(QStringLiteral("PBEdit%1").arg(n + 1));
        for (toolkit::ComboBox* selector : {g.densitySelector, g.efficiencySelector}) {
            QStringList items;
            for (int i = 0; i < selector->count(); ++i) items << selector->itemText(i);
            storedItems_.push_back({selector, items});
        }
        storedResults_[m] = g.resultField->text();
    }
    StatusBar1 = component<toolkit::StatusBar>(QStringLiteral("StatusBar1"));
    showNumbersWithCurrentSeparator();
    connect(toolkit::Application::instance(), &toolkit::Application::regionalSettingsChanged, this,
            &TForm1::followRegionalSettings);
}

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

// The layout binds these three events; a missing slot would stop it loading.
void TForm1::ComboBox1Change() {}
void TForm1::FormCreate() {}
void TForm1::FormShow() {}

void TForm1::ShowHint() {
    StatusBar1->followHint(toolkit::Application::instance()->hint(), instructionText);
}

}  // namespace coatwise
