/*
 * Describes the toolkit's widgets to Qt Designer. The constructor makes one Control for each
 * widget class and hands it fixed texts, a starting XML snippet and a factory function; Designer
 * fetches the list through customWidgets() and then asks each entry for its texts or for a live
 * widget. Apart from the group, the icon and the initialized flag, an entry answers with what the
 * constructor stored in it, so a new widget needs only one more entry there. The plugin owns the
 * entries and deletes them with itself.
 */
#include "toolkit/designer/controls_plugin.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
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
    // The qualifier is needed: inside the class, plain `group` names this member function, which
    // hides the constant of the same name.
    QString group() const override { return designer::group; }
    QString toolTip() const override { return toolTip_; }
    QString whatsThis() const override { return toolTip_; }
    QString includeFile() const override { return header_; }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return container_; }
    // `make_` must hold a function, since calling an empty std::function throws. The new widget
    // gets Designer's parent, which then owns it as its child.
    QWidget* createWidget(QWidget* parent) override { return make_(parent); }
    bool isInitialized() const override { return initialized_; }
    // The form editor passed in is not used, as the entries register no extensions; only the flag
    // that isInitialized() reports is kept.
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }
    QString domXml() const override {
        // Designer expects a whole <ui> element, so the bare <widget> snippet from widgetXml() is
        // wrapped here, once for all the controls.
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
