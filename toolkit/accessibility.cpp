/*
 * Installs a factory that gives form windows and tool-tip labels their own accessible role and
 * leaves every other object to Qt by returning null.
 */
#include "toolkit/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "toolkit/form.h"

namespace toolkit {

namespace {

// A pop-up hint: a tool tip whose name is the text it shows.
class HintAccessible : public QAccessibleWidget {
public:
    explicit HintAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::ToolTip) {}
    QString text(QAccessible::Text kind) const override {
        // Both answers read the label's current text, so nothing needs updating when the hint
        // changes.
        if (kind == QAccessible::Name || kind == QAccessible::Description)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Embedded widgets stop here, so a QLabel inside a form keeps Qt's own description.
    if (!widget || !widget->isWindow()) return nullptr;
    if (qobject_cast<Form*>(widget)) return new QAccessibleWidget(widget, QAccessible::Window);
    if (auto* label = qobject_cast<QLabel*>(widget); label && widget->windowType() == Qt::ToolTip)
        return new HintAccessible(label);
    return nullptr;
}

}  // namespace

void installAccessibleRoles() { QAccessible::installFactory(accessibleFor); }

}  // namespace toolkit
