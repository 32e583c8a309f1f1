#pragma once

// Builds a Form from a Qt Designer layout (.ui) at run time.
//
// In the layout:
// - The root widget (class QWidget) becomes the Form object itself; its name
//   (e.g. "Form1") is the receiver of the connections.
// - Our controls are used by their unqualified class names, declared under
//   <customwidgets> so Qt Designer can edit them: ComboBox (extends QComboBox),
//   ReadOnlyEdit (QLineEdit), Label (QLabel), GroupBox (QGroupBox, container),
//   StatusBar (QStatusBar), ApplicationProperties (QWidget). Other Qt widgets
//   are created as usual.
// - Events are bound by <connections>: sender signal -> form slot by name, e.g.
//   <sender>ComboBox1</sender><signal>click()</signal>
//   <receiver>Form1</receiver><slot>ComboBox1Click()</slot>.
//   The form's own signals are created() and shown().
// - hint, showHint, parentShowHint: string/bool properties on any widget
//   (stdset="0" as Designer writes them).
// - fontPixelSize (int, stdset="0"): the character height of the widget's font
//   in pixels; it overrides the size of the layout's font property, and the
//   widget's children inherit it like any font. Applied parent first.
// - Geometry of a GroupBox's children is relative to the box's top-left corner,
//   as Designer shows it (see group_box.h for the client-area offset).
// - After loading, every Label is sized to its text.

#include <QString>
#include <QUiLoader>

class QIODevice;

namespace toolkit {

class Form;

class FormLoader : public QUiLoader {
    Q_OBJECT
public:
    static constexpr char kFontPixelSizeProperty[] = "fontPixelSize";

    static QString resourcePath(const QString& formClassName);  // ":/forms/<name>.ui"

    // Builds `form` from `layout`; throws std::runtime_error if the layout
    // cannot be read. No Qt Designer plugin is loaded.
    static void build(Form& form, QIODevice& layout);

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;

private:
    explicit FormLoader(Form& form);
    void load(QIODevice& layout);
    void finish();

    Form& form_;
    bool rootCreated_ = false;
};

}  // namespace toolkit
