#include "toolkit/application_properties.h"

#include "toolkit/application.h"

namespace toolkit {

ApplicationProperties::ApplicationProperties(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QWidget::setVisible(false);
    if (Application* app = Application::instance())
        listenerId_ = app->addHintListener([this] { emit hint(); });
}

ApplicationProperties::~ApplicationProperties() {
    if (Application* app = Application::instance(); app && listenerId_)
        app->removeHintListener(listenerId_);
}

void ApplicationProperties::setVisible(bool) { QWidget::setVisible(false); }

}  // namespace toolkit
