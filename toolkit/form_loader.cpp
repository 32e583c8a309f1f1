#include "toolkit/form_loader.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>

#include "toolkit/application_properties.h"
#include "toolkit/combo_box.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace toolkit {

namespace {

using Factory = std::function<QWidget*(QWidget*)>;

const std::map<QString, Factory>& factories() {
    static const std::map<QString, Factory> table = {
        {QStringLiteral("ComboBox"), [](QWidget* p) { return new ComboBox(p); }},
        {QStringLiteral("ReadOnlyEdit"), [](QWidget* p) { return new ReadOnlyEdit(p); }},
        {QStringLiteral("Label"), [](QWidget* p) { return new Label(p); }},
        {QStringLiteral("GroupBox"), [](QWidget* p) { return new GroupBox(p); }},
        {QStringLiteral("StatusBar"), [](QWidget* p) { return new StatusBar(p); }},
        {QStringLiteral("ApplicationProperties"),
         [](QWidget* p) { return new ApplicationProperties(p); }},
    };
    return table;
}

void applyFontPixelSizes(QWidget* widget) {
    bool ok = false;
    const int pixels = widget->property(FormLoader::kFontPixelSizeProperty).toInt(&ok);
    if (ok && pixels > 0) {
        QFont font = widget->font();
        font.setPixelSize(pixels);
        widget->setFont(font);
    }
    const auto kids = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* kid : kids) applyFontPixelSizes(kid);
}

}  // namespace

QString FormLoader::resourcePath(const QString& formClassName) {
    return QStringLiteral(":/forms/%1.ui").arg(formClassName);
}

FormLoader::FormLoader(Form& form) : form_(form) {}

void FormLoader::build(Form& form, QIODevice& layout) {
    // Our layouts use only our controls and Qt's own widgets. QUiLoader loads
    // every plugin of Qt Designer's plugin folders as it is constructed (with
    // them QML and Qt Quick): 7 MiB and a good part of the start-up time, and
    // code from a folder anyone with the rights can add would run in our
    // process. It finds those folders through the library paths, so they are
    // hidden while the loader is made.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    FormLoader loader(form);
    QCoreApplication::setLibraryPaths(libraryPaths);
    loader.load(layout);
}

void FormLoader::load(QIODevice& layout) {
    QWidget* root = QUiLoader::load(&layout, nullptr);
    if (root != &form_)
        throw std::runtime_error(QStringLiteral("Layout of %1 cannot be read: %2")
                                     .arg(form_.className(), errorString().isEmpty()
                                                                 ? QStringLiteral("no root widget")
                                                                 : errorString())
                                     .toStdString());
    finish();
}

QWidget* FormLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
    QWidget* widget = nullptr;
    if (!parent && !rootCreated_) {
        rootCreated_ = true;
        widget = &form_;
    } else if (const auto it = factories().find(className); it != factories().end()) {
        widget = it->second(parent);
    } else {
        return QUiLoader::createWidget(className, parent, name);
    }
    widget->setObjectName(name);
    return widget;
}

void FormLoader::finish() {
    applyFontPixelSizes(&form_);
    const auto labels = form_.findChildren<Label*>();
    for (Label* label : labels) label->fitToText();
}

}  // namespace toolkit
