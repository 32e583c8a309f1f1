#pragma once

// Builds a Form from its Qt Designer layout (.ui), read in one pass straight
// from the XML's UTF-8 bytes. The loader takes what our layouts use and nothing
// else; a class, property, element, attribute or value kind it does not know
// stops the load with an error that names it and its line, rather than a form
// that silently lacks it. XML it cannot read (a document type declaration, an
// unknown entity, mismatched tags) is such an error too.
//
// In the layout:
// - The root widget (class QWidget) becomes the Form object itself; only its
//   size is taken from its geometry. Its name (e.g. "Form1") is the receiver of
//   the connections.
// - Child widgets are our controls, by their unqualified class names: ComboBox,
//   ReadOnlyEdit, Label, GroupBox (the only container), StatusBar,
//   ApplicationProperties. <customwidgets> declares them for Qt Designer; it may
//   declare no other class.
// - <property name="..."> sets the Qt property of that name, stdset="0" or not,
//   from <string>, <bool>, <number>, <rect>, <set>/<enum> (keys of the
//   property's own enumeration), <stringlist>, <font> (<family> only),
//   <palette> (solid colours by group and role) or <iconset> (<normaloff> only).
// - fontPixelSize (<number>): the character height of the widget's font in
//   pixels, combined with the font property; children inherit it like any font.
// - A ComboBox lists its <item>s (each a text property); its currentIndex is
//   chosen once they are in.
// - Geometry of a GroupBox's children is relative to the box's top-left corner,
//   as Designer shows it (see group_box.h for the client-area offset).
// - <tabstops> sets the tab order; <connections> binds a sender's signal to a
//   receiver's slot by name, e.g. ComboBox1 click() -> Form1 ComboBox1Click().
//   The form's own signals are created() and shown().
// - What only Qt Designer reads is skipped: <class>, <resources>, <slots> and a
//   connection's <hints>.
// - Once loaded, every Label is sized to its text.

#include <QString>

class QIODevice;

namespace toolkit {

class Form;

class FormLoader {
public:
    static QString resourcePath(const QString& formClassName);  // ":/forms/<name>.ui"

    // Builds `form` from `layout`; throws std::runtime_error naming what the
    // layout holds that cannot be built.
    static void build(Form& form, QIODevice& layout);
};

}  // namespace toolkit
