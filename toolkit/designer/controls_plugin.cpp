#include "toolkit/designer/controls_plugin.h"

#include <QtDesigner/private/abstractdialoggui_p.h>
#include <QtDesigner/private/qdesigner_propertysheet_p.h>

#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <exception>
#include <functional>
#include <utility>

#include "toolkit/application_properties.h"
#include "toolkit/combo_box.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace toolkit::designer {
namespace {

const QString group = QStringLiteral("Coatwise toolkit");

// Designer's form editor, once the controls are initialised in it: there is one.
QPointer<QDesignerFormEditorInterface> formEditor;

// Designer's own property sheet for a control, but for a value the control
// refuses. A setter that refuses a value throws (an icon that cannot be read,
// a panel width that is not one): in the program that is an error of its
// layout, reported at start. Designer sets properties from its property editor
// and as it opens a layout, and an exception would unwind through Designer's
// code and end it. Here the property stays as it was, and Designer says why.
class ControlPropertySheet : public QDesignerPropertySheet {
public:
    ControlPropertySheet(QObject* control, QObject* parent)
        : QDesignerPropertySheet(control, parent) {}

    void setProperty(int index, const QVariant& value) override {
        const QVariant kept = property(index);
        try {
            QDesignerPropertySheet::setProperty(index, value);
        } catch (const std::exception& refusal) {
            // Of a text the sheet keeps a part itself (whether it is to be
            // translated), taken before the control refused the text. What the
            // control holds was good before, unless it came with the layout.
            try {
                QDesignerPropertySheet::setProperty(index, kept);
            } catch (const std::exception&) {
            }
            refused_ = index;
            refuse(index, QString::fromUtf8(refusal.what()));
        }
    }

    // Designer marks the property as set after setting it; one that kept its
    // value keeps its mark too.
    void setChanged(int index, bool changed) override {
        if (std::exchange(refused_, -1) == index) return;
        QDesignerPropertySheet::setChanged(index, changed);
    }

private:
    void refuse(int index, const QString& why) {
        const QString name = propertyName(index);
        const QString text =
            QStringLiteral("%1 of %2 keeps its value: %3").arg(name, object()->objectName(), why);
        // Once Designer has finished setting the value: its property editor
        // shows the value it set, which is put back, and a message box opened
        // from inside the setting would run its own event loop there.
        QTimer::singleShot(0, this, [this, index, name, text] {
            QDesignerFormEditorInterface* editor = formEditor;
            if (!editor) {
                qWarning("Designer: %s", qPrintable(text));
                return;
            }
            QDesignerPropertyEditorInterface* properties = editor->propertyEditor();
            if (properties && properties->object() == object())
                properties->setPropertyValue(name, property(index), isChanged(index));
            editor->dialogGui()->message(editor->topLevel(),
                                         QDesignerDialogGuiInterface::PropertyEditorMessage,
                                         QMessageBox::Warning, group, text);
        });
    }

    int refused_ = -1;
};

void adaptPropertySheets(QDesignerFormEditorInterface* editor) {
    if (formEditor == editor) return;
    formEditor = editor;
    QExtensionManager* extensions = editor->extensionManager();
    QDesignerPropertySheetFactory<Form, ControlPropertySheet>::registerExtension(extensions);
    QDesignerPropertySheetFactory<Label, ControlPropertySheet>::registerExtension(extensions);
    QDesignerPropertySheetFactory<ComboBox, ControlPropertySheet>::registerExtension(extensions);
    QDesignerPropertySheetFactory<ReadOnlyEdit, ControlPropertySheet>::registerExtension(
        extensions);
    QDesignerPropertySheetFactory<GroupBox, ControlPropertySheet>::registerExtension(extensions);
    QDesignerPropertySheetFactory<StatusBar, ControlPropertySheet>::registerExtension(extensions);
}

// One control as Designer sees it: its class, header, whether it holds other
// controls, and what a new one dropped from the widget box looks like.
class Control : public QDesignerCustomWidgetInterface {
public:
    Control(QString className, QString header, bool container, QString toolTip,
            QString newWidgetXml, std::function<QWidget*(QWidget*)> make)
        : className_(std::move(className)), header_(std::move(header)), container_(container),
          toolTip_(std::move(toolTip)), newWidgetXml_(std::move(newWidgetXml)),
          make_(std::move(make)) {}

    QString name() const override { return className_; }
    QString group() const override { return designer::group; }
    QString toolTip() const override { return toolTip_; }
    QString whatsThis() const override { return toolTip_; }
    QString includeFile() const override { return header_; }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return container_; }
    QWidget* createWidget(QWidget* parent) override { return make_(parent); }
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface* editor) override {
        adaptPropertySheets(editor);
        initialized_ = true;
    }
    QString domXml() const override {
        return QStringLiteral("<ui language=\"c++\">%1</ui>").arg(newWidgetXml_);
    }

private:
    QString className_;
    QString header_;
    bool container_;
    QString toolTip_;
    QString newWidgetXml_;
    std::function<QWidget*(QWidget*)> make_;
    bool initialized_ = false;
};

// The two-string arg() fills %1 and %2 in one pass; each later arg() takes the lowest marker left,
// so width goes to %3 and height to %4. For the label, 60 and 16 give a rectangle at 0,0 that is
// 60 wide and 16 high. The strings go in unescaped, so they must be valid inside an XML attribute.
QString widgetXml(const QString& className, const QString& name, int width, int height) {
    return QStringLiteral(
               "<widget class=\"%1\" name=\"%2\"><property name=\"geometry\"><rect><x>0</x>"
               "<y>0</y><width>%3</width><height>%4</height></rect></property></widget>")
        .arg(className, name)
        .arg(width)
        .arg(height);
}

// Factory for a class that needs no setup beyond its constructor, which must accept a QWidget*
// parent. Form and Label need a further call on the new object and so bring their own lambdas.
template <class W>
std::function<QWidget*(QWidget*)> maker() {
    return [](QWidget* parent) -> QWidget* { return new W(parent); };
}

}  // namespace

// In each entry the class name is given twice, as the entry's name and in its XML, and the two
// must stay the same for Designer to match a dropped widget to its entry. The `container` flag is
// true just for Form and GroupBox, the two that can take children in the editor.
ControlsPlugin::ControlsPlugin(QObject* parent) : QObject(parent) {
    // A form is a window of its own in the program; in the form editor it is
    // the form's root, drawn inside Designer's window, so it is made a child
    // there. The form class a layout names (TForm1) is promoted from it: its
    // code, which builds the window from the compiled layout, stays out of
    // Designer.
    controls_ << new Control(
        QStringLiteral("toolkit::Form"), QStringLiteral("toolkit/form.h"), true,
        QStringLiteral("A form: the root of a window's layout"),
        widgetXml(QStringLiteral("toolkit::Form"), QStringLiteral("Form1"), 400, 300),
        [](QWidget* editor) -> QWidget* {
            auto* form = new Form(editor);
            // Qt::Widget has no window bit, so the form is embedded in `editor`. Being set after
            // construction, it replaces whatever flags the constructor left.
            form->setWindowFlags(Qt::Widget);
            return form;
        });
    controls_ << new Control(QStringLiteral("toolkit::Label"), QStringLiteral("toolkit/label.h"),
                             false, QStringLiteral("A caption that fits its text"),
                             widgetXml(QStringLiteral("toolkit::Label"), QStringLiteral("Label"),
                                       60, 16),
                             [](QWidget* editor) -> QWidget* {
                                 auto* label = new Label(editor);
                                 label->keepGivenSize();
                                 return label;
                             });
    controls_ << new Control(
        QStringLiteral("toolkit::ComboBox"), QStringLiteral("toolkit/combo_box.h"), false,
        QStringLiteral("An editable selector that raises click()"),
        widgetXml(QStringLiteral("toolkit::ComboBox"), QStringLiteral("ComboBox"), 80, 24),
        maker<ComboBox>());
    controls_ << new Control(
        QStringLiteral("toolkit::ReadOnlyEdit"), QStringLiteral("toolkit/read_only_edit.h"), false,
        QStringLiteral("A field whose text can be copied, not changed"),
        widgetXml(QStringLiteral("toolkit::ReadOnlyEdit"), QStringLiteral("PBEdit"), 80, 24),
        maker<ReadOnlyEdit>());
    controls_ << new Control(
        QStringLiteral("toolkit::GroupBox"), QStringLiteral("toolkit/group_box.h"), true,
        QStringLiteral("A framed group"),
        widgetXml(QStringLiteral("toolkit::GroupBox"), QStringLiteral("GroupBox"), 200, 100),
        maker<GroupBox>());
    controls_ << new Control(
        QStringLiteral("toolkit::StatusBar"), QStringLiteral("toolkit/status_bar.h"), false,
        QStringLiteral("The status line at the form's bottom edge"),
        widgetXml(QStringLiteral("toolkit::StatusBar"), QStringLiteral("StatusBar"), 200, 23),
        maker<StatusBar>());
    controls_ << new Control(
        QStringLiteral("toolkit::ApplicationProperties"),
        QStringLiteral("toolkit/application_properties.h"), false,
        QStringLiteral("Raises hint() when the application's hint text changes (never shown)"),
        widgetXml(QStringLiteral("toolkit::ApplicationProperties"),
                  QStringLiteral("ApplicationProperties"), 0, 0),
        maker<ApplicationProperties>());
}

// The entries are not QObjects and have no parent to delete them, so it is done here. Pointers
// handed out by customWidgets() are valid only while the plugin lives.
ControlsPlugin::~ControlsPlugin() { qDeleteAll(controls_); }

QList<QDesignerCustomWidgetInterface*> ControlsPlugin::customWidgets() const { return controls_; }

}  // namespace toolkit::designer
