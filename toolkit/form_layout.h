#pragma once

// The compiled layouts of the program's forms. A form's layout is a Qt Designer
// file (.ui) that uic turns into the code building the same widgets at build
// time; the build registers that code here under the form class's name
// (cmake/FormLayout.cmake), and Form::build finds it by that name. Nothing is
// read or parsed when the program runs.

#include <QString>

namespace toolkit {

class Form;

// Builds the layout's components into `form`, whose class is the one registered.
using FormSetup = void (*)(Form& form);

// The setup registered for `formClassName` (e.g. "TForm1"); null when there is none.
FormSetup compiledLayoutOf(const QString& formClassName);

// A static object of this type registers a form class's setup at start.
struct FormLayoutRegistration {
    FormLayoutRegistration(const char* formClassName, FormSetup setup);
};

}  // namespace toolkit
