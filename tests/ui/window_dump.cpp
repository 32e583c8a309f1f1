// Builds the main window as start-up does, shows it on the offscreen
// platform and prints it control by control: class, name, geometry in the
// window, texts, hint properties, list items, then the tab order. Two builds
// of the window from two layouts are the same window when they print the same.
//   window_dump > window.txt
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextStream>
#include <QVariant>
#include <QWidget>
#include <cstdlib>

#include "app/window_fonts.h"
#include "rates/number_text.h"
#include "toolkit/application.h"
#include "toolkit/status_bar.h"
#include "ui/main_window.h"

namespace {

QString rect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void print(QTextStream& out, const QWidget* window, const QWidget* w) {
    // Each line starts with the control's name, so that lines can be compared alone.
    const QString name = w->objectName() + QLatin1Char(' ');
    out << name << "class " << w->metaObject()->className() << '\n';
    out << name << "geometry " << rect(QRect(w->mapTo(window, QPoint(0, 0)), w->size())) << '\n';
    out << name << "visible " << w->isVisible() << " font " << w->font().family() << ' '
        << w->font().pixelSize() << '\n';
    for (const char* property : {"hint", "showHint", "parentShowHint", "windowTitle", "position",
                                 "maximizable", "icon", "SimplePanel", "SimpleText",
                                 "panelWidths"}) {
        const QVariant value = w->property(property);
        if (value.isValid()) out << name << property << ' ' << value.toString() << '\n';
    }
    out << name << "accessibleDescription " << w->accessibleDescription() << '\n';
    out << name << "palette " << w->palette().color(QPalette::WindowText).name() << ' '
        << w->palette().color(QPalette::Text).name() << '\n';
    if (auto* label = qobject_cast<const QLabel*>(w))
        out << name << "text " << label->text() << " align " << int(label->alignment()) << '\n';
    if (auto* box = qobject_cast<const QGroupBox*>(w)) out << name << "title " << box->title() << '\n';
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        out << name << "text " << edit->text() << " align " << int(edit->alignment()) << '\n';
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        out << name << "current " << combo->currentText() << '\n';
        for (int i = 0; i < combo->count(); ++i) out << name << "item " << combo->itemText(i) << '\n';
    }
    if (auto* bar = qobject_cast<const toolkit::StatusBar*>(w))
        out << name << "panelTexts " << bar->panelTexts().join(u'|') << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    coatwise::readNumberFormat();
    toolkit::Application app(argc, argv);
    app.initialize(QIcon());
    coatwise::setUpWindowFonts();
    auto* window = app.createForm<coatwise::TForm1>();
    window->show();
    QApplication::processEvents();

    QTextStream out(stdout);
    print(out, window, window);
    // The layout's controls: the widgets uic names, not the parts a control
    // builds for itself (a selector's field, the status bar's labels).
    const auto widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<const QStatusBar*>(w->parentWidget()) ||
            qobject_cast<const QComboBox*>(w->parentWidget()))
            continue;
        print(out, window, w);
    }
    QWidget* first = window->nextInFocusChain();
    for (QWidget* w = first; w && w != window;) {
        if (w->focusPolicy() & Qt::TabFocus) out << "tab " << w->objectName() << '\n';
        w = w->nextInFocusChain();
        if (w == first) break;
    }
    out.flush();
    delete window;
    return 0;
}
