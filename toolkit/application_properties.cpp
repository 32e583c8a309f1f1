#include "toolkit/application_properties.h"

#include "toolkit/exception_relay.h"
#include "toolkit/hints.h"

namespace toolkit {

ApplicationProperties::ApplicationProperties(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QWidget::setVisible(false);
    if (Hints* hints = Hints::current())
        listenerId_ = hints->addListener(
            [this] { ExceptionRelay::raise(this, &ApplicationProperties::hint); });
}

ApplicationProperties::~ApplicationProperties() {
    // The listener captures this, so it must go first; id 0 means no Hints existed at
    // construction.
    if (Hints* hints = Hints::current(); hints && listenerId_) hints->removeListener(listenerId_);
}

void ApplicationProperties::setVisible(bool) { QWidget::setVisible(false); }

}  // namespace toolkit
