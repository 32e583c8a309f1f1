// Opens a layout in Qt Designer's own form editor, headless, with the
// toolkit's Designer plugin loaded, and saves it as Designer does: once as it
// was opened, once after a change made through the form editor (a label
// moved, a hint changed), as a user would make it. Before that it checks
// that Designer offers each control's own properties as properties of it,
// and that a value a control refuses (an icon that cannot be read, panel
// widths that are not numbers), set as the property editor sets it, leaves
// Designer running, the property as it was and a message for the user.
//   designer_round_trip <layout.ui> <saved.ui> <changed.ui>
// Ends with 1 and a line on standard error when the plugin is not loaded, the
// layout cannot be read or written, or Designer takes a refused value.
#include <QtDesigner/private/abstractdialoggui_p.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPluginLoader>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerDynamicPropertySheetExtension>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormEditorPluginInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

// Moved label and changed hint, which the test looks for in the rebuilt window.
constexpr char movedLabel[] = "Label58";
const QRect movedTo(140, 452, 120, 16);
constexpr char hintedControl[] = "ComboBox1";
constexpr char changedHint[] = " Поле выбора плотности тока цинкования";

int fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// The controls' own properties, each of which Designer's property editor
// must offer as a property of the control (not a dynamic one, which a save
// would write with stdset="0").
struct OwnProperties {
    const char* control;
    std::initializer_list<const char*> properties;
};
const OwnProperties ownProperties[] = {
    {"Form1", {"hint", "showHint", "parentShowHint", "position", "maximizable", "icon"}},
    {"Label1", {"hint", "showHint", "parentShowHint", "fontPixelSize", "text"}},
    {"GroupBox1", {"hint", "showHint", "parentShowHint", "fontPixelSize"}},
    {"ComboBox1", {"hint", "showHint", "parentShowHint", "fontPixelSize"}},
    {"PBEdit1", {"hint", "showHint", "parentShowHint", "fontPixelSize"}},
    {"StatusBar1",
     {"hint", "showHint", "parentShowHint", "SimplePanel", "SimpleText", "panelWidths",
      "panelTexts"}},
};

// The control of the layout called `name`, its root included.
QWidget* controlNamed(QWidget* root, const char* name) {
    return root->objectName() == QLatin1String(name)
               ? root
               : root->findChild<QWidget*>(QLatin1String(name));
}

// Designer's extension of `control` (a pointer type), or none.
template <class Extension>
Extension extensionOf(QDesignerFormEditorInterface* core, QWidget* control) {
    return control ? qt_extension<Extension>(core->extensionManager(), control) : nullptr;
}

// Empty when every control offers its own properties; else what is missing.
QString missingProperties(QDesignerFormEditorInterface* core, QWidget* root) {
    QString missing;
    for (const OwnProperties& own : ownProperties) {
        QWidget* control = controlNamed(root, own.control);
        auto* sheet = extensionOf<QDesignerPropertySheetExtension*>(core, control);
        auto* dynamic = extensionOf<QDesignerDynamicPropertySheetExtension*>(core, control);
        for (const char* property : own.properties) {
            const int index = sheet ? sheet->indexOf(QLatin1String(property)) : -1;
            if (index < 0 || !sheet->isVisible(index) ||
                (dynamic && dynamic->isDynamicProperty(index)))
                missing += QStringLiteral(" %1.%2").arg(QLatin1String(own.control),
                                                        QLatin1String(property));
        }
    }
    return missing;
}

// Values the controls refuse, as a user might type them into the property editor.
struct RefusedValue {
    const char* control;
    const char* property;
    QVariant value;
};
const RefusedValue refusedValues[] = {
    {"Form1", "icon", QStringLiteral("no-such-icon.png")},
    {"StatusBar1", "panelWidths", QStringLiteral("50,wide")},
    {"Label1", "fontPixelSize", 0},
};

// Designer's messages, kept instead of shown; it asks for no file here.
class KeptMessages : public QDesignerDialogGuiInterface {
public:
    QMessageBox::StandardButton message(QWidget*, Message, QMessageBox::Icon, const QString&,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        messages << text;
        return QMessageBox::Ok;
    }
    QMessageBox::StandardButton message(QWidget* parent, Message context, QMessageBox::Icon icon,
                                        const QString& title, const QString& text,
                                        const QString& informative,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton byDefault) override {
        return message(parent, context, icon, title, text + u' ' + informative, buttons, byDefault);
    }
    QMessageBox::StandardButton message(QWidget* parent, Message context, QMessageBox::Icon icon,
                                        const QString& title, const QString& text,
                                        const QString& informative, const QString& detailed,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton byDefault) override {
        return message(parent, context, icon, title, text + u' ' + informative + u' ' + detailed,
                       buttons, byDefault);
    }
    QString getExistingDirectory(QWidget*, const QString&, const QString&,
                                 QFileDialog::Options) override {
        return {};
    }
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override {
        return {};
    }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, QString*,
                                 QFileDialog::Options) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override {
        return {};
    }

    QStringList messages;
};

// Empty when each refused value left its property as it was, with a message;
// else what went wrong.
QString refusalsNotHandled(QDesignerFormEditorInterface* core, QDesignerFormWindowInterface* form,
                           KeptMessages& kept) {
    QString wrong;
    for (const RefusedValue& refused : refusedValues) {
        QWidget* control = controlNamed(form->mainContainer(), refused.control);
        auto* sheet = extensionOf<QDesignerPropertySheetExtension*>(core, control);
        const int index = sheet ? sheet->indexOf(QLatin1String(refused.property)) : -1;
        if (index < 0) {
            wrong += QStringLiteral(" %1.%2 not found;").arg(refused.control, refused.property);
            continue;
        }
        // The control's own value: the sheet's wraps texts in types of Designer's.
        const QVariant before = control->property(refused.property);
        const bool changedBefore = sheet->isChanged(index);
        kept.messages.clear();
        core->propertyEditor()->setObject(control);
        form->cursor()->setWidgetProperty(control, QLatin1String(refused.property), refused.value);
        QCoreApplication::sendPostedEvents();
        if (control->property(refused.property) != before ||
            sheet->isChanged(index) != changedBefore)
            wrong +=
                QStringLiteral(" %1.%2 took the value;").arg(refused.control, refused.property);
        if (kept.messages.size() != 1 ||
            !kept.messages.front().startsWith(QLatin1String(refused.property)))
            wrong += QStringLiteral(" %1.%2 gave the messages [%3];")
                         .arg(refused.control, refused.property, kept.messages.join(u'|'));
    }
    return wrong;
}

bool write(const QString& path, const QString& contents) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // As Designer writes a form (QDesignerActions::writeOutForm): UTF-8.
    return file.write(contents.toUtf8()) >= 0;
}

}  // namespace

int roundTrip(char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return fail("usage: designer_round_trip <layout.ui> <saved.ui> <changed.ui>");
    return roundTrip(argv);
}

// Designer's parts go before the application object does: Qt warns of (and
// may trip on) actions and timers that outlive it.
int roundTrip(char** argv) {
    const QString layout = QString::fromLocal8Bit(argv[1]);

    // As Designer's own start-up does (QDesigner and QDesignerWorkbench).
    QDesignerComponents::initializeResources();
    const std::unique_ptr<QDesignerFormEditorInterface> core(
        QDesignerComponents::createFormEditor(nullptr));
    // Designer's tool windows, which the form editor asks for as it loads.
    QWidget tools;
    core->setWidgetBox(QDesignerComponents::createWidgetBox(core.get(), &tools));
    core->setPropertyEditor(QDesignerComponents::createPropertyEditor(core.get(), &tools));
    core->setObjectInspector(QDesignerComponents::createObjectInspector(core.get(), &tools));
    core->setActionEditor(QDesignerComponents::createActionEditor(core.get(), &tools));
    QDesignerComponents::initializePlugins(core.get());
    // The form editor's own tools (connections, buddies, tab order) are
    // plugins too, which Designer's workbench initialises itself.
    for (QObject* plugin : QPluginLoader::staticInstances() + core->pluginInstances()) {
        auto* tool = qobject_cast<QDesignerFormEditorPluginInterface*>(plugin);
        if (tool && !tool->isInitialized()) tool->initialize(core.get());
    }
    QDesignerIntegration integration(core.get());
    core->setIntegration(&integration);
    auto* kept = new KeptMessages;
    core->setDialogGui(kept);  // the form editor's from now on

    bool pluginLoaded = false;
    for (QObject* plugin : core->pluginInstances()) {
        if (auto* controls = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(plugin)) {
            for (const auto* control : controls->customWidgets())
                pluginLoaded |= control->name() == QLatin1String("toolkit::Form");
        }
    }
    if (!pluginLoaded)
        return fail("The toolkit's Designer plugin is not loaded: QT_PLUGIN_PATH must name the "
                    "folder whose designer/ holds it");

    QFile file(layout);
    if (!file.open(QIODevice::ReadOnly)) return fail("Cannot read " + layout);
    const std::unique_ptr<QDesignerFormWindowInterface> form(
        core->formWindowManager()->createFormWindow());
    core->formWindowManager()->addFormWindow(form.get());
    core->formWindowManager()->setActiveFormWindow(form.get());
    form->setFileName(layout);
    QString error;
    if (!form->setContents(&file, &error)) return fail("Designer cannot open " + layout + ": " + error);
    QWidget* root = form->mainContainer();
    if (!root || root->metaObject()->className() != QByteArray("toolkit::Form"))
        return fail("The layout's root is not a toolkit::Form in the form editor");
    if (const QString missing = missingProperties(core.get(), root); !missing.isEmpty())
        return fail("Designer's property editor lacks these properties of the controls:" + missing);
    if (const QString wrong = refusalsNotHandled(core.get(), form.get(), *kept); !wrong.isEmpty())
        return fail("Designer took or ignored a value that a control refuses:" + wrong);
    if (!write(QString::fromLocal8Bit(argv[2]), form->contents()))
        return fail("Cannot write the saved layout");

    auto* label = root->findChild<QWidget*>(QLatin1String(movedLabel));
    auto* control = root->findChild<QWidget*>(QLatin1String(hintedControl));
    if (!label || !control) return fail("The layout has no Label58 or ComboBox1");
    form->cursor()->setWidgetProperty(label, QStringLiteral("geometry"), movedTo);
    form->cursor()->setWidgetProperty(control, QStringLiteral("hint"),
                                      QString::fromUtf8(changedHint));
    if (!write(QString::fromLocal8Bit(argv[3]), form->contents()))
        return fail("Cannot write the changed layout");
    return 0;
}
