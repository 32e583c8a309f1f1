#include "toolkit/form_loader.h"

#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QIcon>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

#include "toolkit/application_properties.h"
#include "toolkit/combo_box.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace toolkit {

namespace {

template <class Control>
QWidget* make(QWidget* parent) {
    return new Control(parent);
}

struct ControlClass {
    QStringView name;
    QWidget* (*create)(QWidget* parent);
};

constexpr ControlClass kControlClasses[] = {
    {u"ComboBox", make<ComboBox>},   {u"ReadOnlyEdit", make<ReadOnlyEdit>},
    {u"Label", make<Label>},         {u"GroupBox", make<GroupBox>},
    {u"StatusBar", make<StatusBar>}, {u"ApplicationProperties", make<ApplicationProperties>},
};

const ControlClass* controlClass(QStringView name) {
    for (const ControlClass& c : kControlClasses)
        if (c.name == name) return &c;
    return nullptr;
}

constexpr char kFontProperty[] = "font";
constexpr char kFontPixelSizeProperty[] = "fontPixelSize";

// A property as the layout states it; set on the widget once its kind is known.
struct Property {
    enum Kind { String, Bool, Number, Rect, Keys, StringList, Font, Palette, Icon };
    QByteArray name;
    Kind kind = String;
    QVariant value;  // Keys: the key text, converted by the property's own enumeration
    qint64 line = 0;
};

// Names given in <tabstops> and <connections>: looked up once the widgets exist.
struct NameAt {
    QString name;
    qint64 line;
};

struct Connection {
    QString sender, signal, receiver, slot;
    qint64 line;
};

class LayoutReader {
public:
    LayoutReader(Form& form, QIODevice& layout);
    void read();

private:
    [[noreturn]] void fail(const QString& what, qint64 line = -1) const;
    [[noreturn]] void unknownElement(QStringView parent) const;
    bool nextChild();
    void allowAttributes(std::initializer_list<QStringView> known) const;
    QString requiredAttribute(QLatin1String name) const;
    QString text();
    int number();

    void readWidget(QWidget* parent);
    Property readProperty();
    void readValue(Property& property);
    QRect readRect();
    QPalette readPalette();
    QBrush readBrush();
    QColor readColor();
    QIcon readIcon();
    QString readItem();
    void readCustomWidgets();
    void readTabStops();
    void readConnections();

    void setProperties(QWidget* widget, QFont& ownFont, const std::vector<Property>& properties);
    bool takeFontProperty(QFont& ownFont, const Property& property) const;
    void setProperty(QWidget* widget, const Property& property) const;
    QObject* component(const QString& name, qint64 line) const;
    void setTabOrder() const;
    void bindEvents() const;
    void fitLabelsToTheirText() const;

    Form& form_;
    QString formName_;
    QXmlStreamReader xml_;
    QHash<QString, QWidget*> components_;
    std::vector<Label*> labels_;
    std::vector<NameAt> tabStops_;
    std::vector<Connection> connections_;
};

LayoutReader::LayoutReader(Form& form, QIODevice& layout)
    : form_(form), formName_(form.className()) {
    if (!layout.isOpen() && !layout.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the layout cannot be opened: %1").arg(layout.errorString()), 0);
    xml_.addData(layout.readAll());
}

void LayoutReader::fail(const QString& what, qint64 line) const {
    throw std::runtime_error(QStringLiteral("Layout of %1, line %2: %3")
                                 .arg(formName_)
                                 .arg(line < 0 ? xml_.lineNumber() : line)
                                 .arg(what)
                                 .toStdString());
}

void LayoutReader::unknownElement(QStringView parent) const {
    fail(
        QStringLiteral("<%1> in <%2> is not an element the loader knows").arg(xml_.name(), parent));
}

// The next child element of the current one; false at the current one's end.
bool LayoutReader::nextChild() {
    if (xml_.readNextStartElement()) return true;
    if (xml_.hasError()) fail(QStringLiteral("the XML cannot be read: %1").arg(xml_.errorString()));
    return false;
}

void LayoutReader::allowAttributes(std::initializer_list<QStringView> known) const {
    const QXmlStreamAttributes attributes = xml_.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (std::find(known.begin(), known.end(), attribute.name()) == known.end())
            fail(QStringLiteral("%1 is not an attribute of <%2> the loader knows")
                     .arg(attribute.name(), xml_.name()));
    }
}

QString LayoutReader::requiredAttribute(QLatin1String name) const {
    const QXmlStreamAttributes attributes = xml_.attributes();
    const QStringView value = attributes.value(name);
    if (value.isEmpty()) fail(QStringLiteral("<%1> has no %2").arg(xml_.name(), name));
    return value.toString();
}

// The text of the current element, which holds no elements.
QString LayoutReader::text() {
    QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml_.hasError()) fail(QStringLiteral("the XML cannot be read: %1").arg(xml_.errorString()));
    return content;
}

int LayoutReader::number() {
    allowAttributes({});
    const QString digits = text();
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok) fail(QStringLiteral("\"%1\" is not a whole number").arg(digits));
    return value;
}

void LayoutReader::read() {
    if (!nextChild() || xml_.name() != u"ui")
        fail(QStringLiteral("the layout is not a Qt Designer <ui> document"));
    allowAttributes({u"version"});
    bool rootRead = false;
    while (nextChild()) {
        const QStringView element = xml_.name();
        if (element == u"widget" && !rootRead) {
            readWidget(nullptr);
            rootRead = true;
        } else if (element == u"customwidgets") {
            readCustomWidgets();
        } else if (element == u"tabstops") {
            readTabStops();
        } else if (element == u"connections") {
            readConnections();
        } else if (element == u"class" || element == u"resources" || element == u"slots") {
            xml_.skipCurrentElement();  // Qt Designer's own
        } else {
            unknownElement(u"ui");
        }
    }
    if (!rootRead) fail(QStringLiteral("the layout has no root widget"));
    setTabOrder();
    bindEvents();
    fitLabelsToTheirText();
}

void LayoutReader::readWidget(QWidget* parent) {
    allowAttributes({u"class", u"name"});
    const QString className = requiredAttribute(QLatin1String("class"));
    const QString name = requiredAttribute(QLatin1String("name"));
    QWidget* widget = nullptr;
    if (!parent) {
        if (className != u"QWidget")
            fail(QStringLiteral("the root widget %1 is a %2; it must be a QWidget")
                     .arg(name, className));
        widget = &form_;
    } else if (const ControlClass* control = controlClass(className)) {
        if (parent != &form_ && !qobject_cast<GroupBox*>(parent))
            fail(QStringLiteral("%1 is inside %2, which holds no widgets")
                     .arg(name, parent->objectName()));
        widget = control->create(parent);
    } else {
        fail(QStringLiteral("%1 is a %2, a class the loader does not know").arg(name, className));
    }
    widget->setObjectName(name);
    components_.insert(name, widget);
    if (auto* label = qobject_cast<Label*>(widget)) labels_.push_back(label);
    auto* combo = qobject_cast<ComboBox*>(widget);

    // Properties are held until the first child element (Designer writes them
    // first) and set together, the font before the rest.
    std::vector<Property> properties;
    bool propertiesSet = false;
    QFont ownFont;
    QStringList items;
    std::optional<Property> currentIndex;
    auto setHeldProperties = [&] {
        if (propertiesSet) return;
        setProperties(widget, ownFont, properties);
        propertiesSet = true;
    };
    while (nextChild()) {
        const QStringView element = xml_.name();
        if (element == u"property") {
            Property property = readProperty();
            // A list's current item is chosen once the items are in.
            if (combo && property.name == "currentIndex")
                currentIndex = std::move(property);
            else if (!propertiesSet)
                properties.push_back(std::move(property));
            else if (!takeFontProperty(ownFont, property))
                setProperty(widget, property);
            else
                widget->setFont(ownFont);
        } else if (element == u"widget") {
            setHeldProperties();
            readWidget(widget);
        } else if (element == u"item" && combo) {
            items << readItem();
        } else {
            unknownElement(u"widget");
        }
    }
    setHeldProperties();
    if (combo) {
        combo->addItems(items);
        if (currentIndex) setProperty(combo, *currentIndex);
    }
}

Property LayoutReader::readProperty() {
    allowAttributes({u"name", u"stdset"});
    Property property;
    property.name = requiredAttribute(QLatin1String("name")).toLatin1();
    property.line = xml_.lineNumber();
    if (!nextChild())
        fail(QStringLiteral("property %1 has no value").arg(QLatin1String(property.name)));
    readValue(property);
    if (nextChild()) unknownElement(u"property");
    return property;
}

void LayoutReader::readValue(Property& property) {
    const QStringView kind = xml_.name();
    if (kind == u"string") {
        // Whether Designer offers the text for translation changes nothing here.
        allowAttributes({u"notr", u"comment", u"extracomment", u"id"});
        property.kind = Property::String;
        property.value = text();
    } else if (kind == u"bool") {
        allowAttributes({});
        const QString word = text();
        if (word != u"true" && word != u"false")
            fail(QStringLiteral("\"%1\" is neither true nor false").arg(word));
        property.kind = Property::Bool;
        property.value = word == u"true";
    } else if (kind == u"number") {
        property.kind = Property::Number;
        property.value = number();
    } else if (kind == u"rect") {
        property.kind = Property::Rect;
        property.value = readRect();
    } else if (kind == u"set" || kind == u"enum") {
        allowAttributes({});
        property.kind = Property::Keys;
        property.value = text();
    } else if (kind == u"stringlist") {
        allowAttributes({u"notr", u"comment", u"extracomment", u"id"});
        QStringList strings;
        while (nextChild()) {
            if (xml_.name() != u"string") unknownElement(u"stringlist");
            allowAttributes({});
            strings << text();
        }
        property.kind = Property::StringList;
        property.value = strings;
    } else if (kind == u"font") {
        allowAttributes({});
        QString family;
        while (nextChild()) {
            if (xml_.name() != u"family") unknownElement(u"font");
            allowAttributes({});
            family = text();
        }
        property.kind = Property::Font;
        property.value = family;
    } else if (kind == u"palette") {
        property.kind = Property::Palette;
        property.value = readPalette();
    } else if (kind == u"iconset") {
        property.kind = Property::Icon;
        property.value = readIcon();
    } else {
        fail(QStringLiteral("property %1 has a <%2> value, a kind the loader does not know")
                 .arg(QLatin1String(property.name), kind));
    }
}

QRect LayoutReader::readRect() {
    allowAttributes({});
    QRect rect;
    while (nextChild()) {
        const QStringView side = xml_.name();
        if (side == u"x")
            rect.moveLeft(number());
        else if (side == u"y")
            rect.moveTop(number());
        else if (side == u"width")
            rect.setWidth(number());
        else if (side == u"height")
            rect.setHeight(number());
        else
            unknownElement(u"rect");
    }
    return rect;
}

QPalette LayoutReader::readPalette() {
    allowAttributes({});
    static const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QPalette palette;
    while (nextChild()) {
        const QStringView groupName = xml_.name();
        QPalette::ColorGroup group = QPalette::Active;
        if (groupName == u"inactive")
            group = QPalette::Inactive;
        else if (groupName == u"disabled")
            group = QPalette::Disabled;
        else if (groupName != u"active")
            unknownElement(u"palette");
        allowAttributes({});
        while (nextChild()) {
            if (xml_.name() != u"colorrole") unknownElement(groupName);
            allowAttributes({u"role"});
            const QString roleName = requiredAttribute(QLatin1String("role"));
            bool known = false;
            const int role = roles.keyToValue(roleName.toLatin1().constData(), &known);
            if (!known) fail(QStringLiteral("%1 is not a colour role").arg(roleName));
            if (!nextChild() || xml_.name() != u"brush")
                fail(QStringLiteral("colour role %1 has no <brush>").arg(roleName));
            palette.setBrush(group, static_cast<QPalette::ColorRole>(role), readBrush());
            if (nextChild()) unknownElement(u"colorrole");
        }
    }
    return palette;
}

QBrush LayoutReader::readBrush() {
    allowAttributes({u"brushstyle"});
    const QXmlStreamAttributes attributes = xml_.attributes();
    const QStringView style = attributes.value(QLatin1String("brushstyle"));
    if (!style.isEmpty() && style != u"SolidPattern")
        fail(QStringLiteral("brush style %1 is not one the loader knows").arg(style));
    if (!nextChild() || xml_.name() != u"color") fail(QStringLiteral("<brush> has no <color>"));
    const QColor colour = readColor();
    if (nextChild()) unknownElement(u"brush");
    return QBrush(colour, Qt::SolidPattern);
}

QColor LayoutReader::readColor() {
    allowAttributes({u"alpha"});
    int alpha = 255;
    const QXmlStreamAttributes attributes = xml_.attributes();
    if (const QStringView given = attributes.value(QLatin1String("alpha")); !given.isEmpty()) {
        bool ok = false;
        alpha = given.toInt(&ok);
        if (!ok) fail(QStringLiteral("alpha \"%1\" is not a whole number").arg(given));
    }
    int red = 0, green = 0, blue = 0;
    while (nextChild()) {
        const QStringView channel = xml_.name();
        if (channel == u"red")
            red = number();
        else if (channel == u"green")
            green = number();
        else if (channel == u"blue")
            blue = number();
        else
            unknownElement(u"color");
    }
    return QColor(red, green, blue, alpha);
}

QIcon LayoutReader::readIcon() {
    // resource names the .qrc file that Designer found the image in.
    allowAttributes({u"resource"});
    QIcon icon;
    while (nextChild()) {
        if (xml_.name() != u"normaloff") unknownElement(u"iconset");
        allowAttributes({});
        icon.addFile(text(), QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

QString LayoutReader::readItem() {
    allowAttributes({});
    QString itemText;
    while (nextChild()) {
        if (xml_.name() != u"property") unknownElement(u"item");
        const Property property = readProperty();
        if (property.name != "text" || property.kind != Property::String)
            fail(QStringLiteral("a list item carries its text only, not %1")
                     .arg(QLatin1String(property.name)));
        itemText = property.value.toString();
    }
    return itemText;
}

void LayoutReader::readCustomWidgets() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != u"customwidget") unknownElement(u"customwidgets");
        allowAttributes({});
        while (nextChild()) {
            const QStringView element = xml_.name();
            if (element == u"class") {
                allowAttributes({});
                const QString name = text();
                if (!controlClass(name))
                    fail(QStringLiteral("%1 is a class the loader does not know").arg(name));
            } else if (element == u"header") {
                allowAttributes({u"location"});
                text();
            } else if (element == u"extends" || element == u"container") {
                allowAttributes({});
                text();
            } else {
                unknownElement(u"customwidget");
            }
        }
    }
}

void LayoutReader::readTabStops() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != u"tabstop") unknownElement(u"tabstops");
        allowAttributes({});
        const qint64 line = xml_.lineNumber();
        tabStops_.push_back({text(), line});
    }
}

void LayoutReader::readConnections() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != u"connection") unknownElement(u"connections");
        allowAttributes({});
        Connection connection{{}, {}, {}, {}, xml_.lineNumber()};
        while (nextChild()) {
            const QStringView element = xml_.name();
            QString* part = element == u"sender"     ? &connection.sender
                            : element == u"signal"   ? &connection.signal
                            : element == u"receiver" ? &connection.receiver
                            : element == u"slot"     ? &connection.slot
                                                     : nullptr;
            if (part) {
                allowAttributes({});
                *part = text();
            } else if (element == u"hints") {
                xml_.skipCurrentElement();  // where Designer draws the arrow
            } else {
                unknownElement(u"connection");
            }
        }
        connections_.push_back(std::move(connection));
    }
}

void LayoutReader::setProperties(QWidget* widget, QFont& ownFont,
                                 const std::vector<Property>& properties) {
    // The font first, and at once: what depends on it (a caption's frame, a
    // label's size) is then measured once, in the font it keeps.
    bool fontGiven = false;
    for (const Property& property : properties) fontGiven |= takeFontProperty(ownFont, property);
    if (fontGiven) widget->setFont(ownFont);
    for (const Property& property : properties)
        if (property.name != kFontProperty && property.name != kFontPixelSizeProperty)
            setProperty(widget, property);
}

// Adds a font or fontPixelSize property to the widget's own font; false for any
// other property.
bool LayoutReader::takeFontProperty(QFont& ownFont, const Property& property) const {
    if (property.name == kFontProperty) {
        if (property.kind != Property::Font)
            fail(QStringLiteral("property font takes a <font>"), property.line);
        const QString family = property.value.toString();
        if (!family.isEmpty()) ownFont.setFamily(family);
        return true;
    }
    if (property.name == kFontPixelSizeProperty) {
        const int pixels = property.value.toInt();
        if (property.kind != Property::Number || pixels <= 0)
            fail(QStringLiteral("property fontPixelSize takes a <number> above 0"), property.line);
        ownFont.setPixelSize(pixels);
        return true;
    }
    return false;
}

void LayoutReader::setProperty(QWidget* widget, const Property& property) const {
    auto owner = [widget] {
        return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                             QLatin1String(widget->metaObject()->className()));
    };
    // The form's place is the platform's or the position property's; the
    // layout's left and top are where Designer happened to show it.
    if (widget == &form_ && property.name == "geometry" && property.kind == Property::Rect) {
        widget->resize(property.value.toRect().size());
        return;
    }
    const QMetaObject* meta = widget->metaObject();
    const int index = meta->indexOfProperty(property.name.constData());
    if (index < 0)
        fail(QStringLiteral("%1 has no property %2").arg(owner(), QLatin1String(property.name)),
             property.line);
    const QMetaProperty target = meta->property(index);
    QVariant value = property.value;
    if (property.kind == Property::Keys) {
        if (!target.isEnumType())
            fail(QStringLiteral("property %1 of %2 is not an enumeration")
                     .arg(QLatin1String(property.name), owner()),
                 property.line);
        const QByteArray keys = value.toString().toLatin1();
        bool ok = false;
        const int number = target.isFlagType() ? target.enumerator().keysToValue(keys, &ok)
                                               : target.enumerator().keyToValue(keys, &ok);
        if (!ok)
            fail(QStringLiteral("%1 is not a value of property %2 of %3")
                     .arg(QLatin1String(keys), QLatin1String(property.name), owner()),
                 property.line);
        value = number;
    }
    if (!target.isWritable() || !target.write(widget, value))
        fail(QStringLiteral("property %1 of %2 cannot be set from this value")
                 .arg(QLatin1String(property.name), owner()),
             property.line);
}

QObject* LayoutReader::component(const QString& name, qint64 line) const {
    QWidget* found = components_.value(name);
    if (!found) fail(QStringLiteral("the layout has no component %1").arg(name), line);
    return found;
}

void LayoutReader::setTabOrder() const {
    QWidget* previous = nullptr;
    for (const NameAt& stop : tabStops_) {
        auto* widget = static_cast<QWidget*>(component(stop.name, stop.line));
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void LayoutReader::bindEvents() const {
    for (const Connection& c : connections_) {
        QObject* sender = component(c.sender, c.line);
        QObject* receiver = component(c.receiver, c.line);
        const QMetaObject* senderMeta = sender->metaObject();
        const QMetaObject* receiverMeta = receiver->metaObject();
        const QByteArray signal = QMetaObject::normalizedSignature(c.signal.toLatin1().constData());
        const QByteArray slot = QMetaObject::normalizedSignature(c.slot.toLatin1().constData());
        const int signalIndex = senderMeta->indexOfSignal(signal.constData());
        if (signalIndex < 0)
            fail(QStringLiteral("%1 has no signal %2").arg(c.sender, c.signal), c.line);
        const int slotIndex = receiverMeta->indexOfSlot(slot.constData());
        if (slotIndex < 0)
            fail(QStringLiteral("%1 has no slot %2").arg(c.receiver, c.slot), c.line);
        if (!QObject::connect(sender, senderMeta->method(signalIndex), receiver,
                              receiverMeta->method(slotIndex)))
            fail(QStringLiteral("signal %1 of %2 does not fit slot %3 of %4")
                     .arg(c.signal, c.sender, c.slot, c.receiver),
                 c.line);
    }
}

// Labels size themselves whenever their text or font changes; this covers one
// whose layout sets neither after its geometry.
void LayoutReader::fitLabelsToTheirText() const {
    for (Label* label : labels_) label->fitToText();
}

}  // namespace

QString FormLoader::resourcePath(const QString& formClassName) {
    return QStringLiteral(":/forms/%1.ui").arg(formClassName);
}

void FormLoader::build(Form& form, QIODevice& layout) { LayoutReader(form, layout).read(); }

}  // namespace toolkit
