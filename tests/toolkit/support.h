#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <ostream>

#include "gui_support.h"
#include "layout_form.h"
#include "toolkit/application.h"
#include "toolkit/error_dialog.h"
#include "toolkit/error_text.h"

namespace toolkit::test {

inline const QString kInstruction = QStringLiteral(" Choose the values, then click a selector");

toolkit::Application& app();

// A shown TLayoutForm; the pointer is left over the form's background afterwards
// so that every test starts with an empty hint text.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TLayoutForm> form;
    QStringList startEvents;  // what the handlers saw while the form was built and shown
    Mouse mouse;
};

}  // namespace toolkit::test
