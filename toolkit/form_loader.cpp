/*
 * Builds a form's widgets at run time from the XML of a Qt Designer layout, refusing elements,
 * attributes, classes and properties it does not know with a std::runtime_error that names the
 * form and the line. FormLoader::build reads the whole device and hands the bytes to a
 * LayoutReader, which pulls elements one by one from an XmlScanner and creates widgets as their
 * tags come by, without a document tree. The function that reads an element starts with that
 * element current and returns once its end has been passed, so that the caller's nextChild() finds
 * the next sibling. Tab stops and connections may name widgets that come later, so they are
 * collected during that pass and applied after it. A failure part way leaves the widgets built so
 * far in the form.
 */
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
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

#include "toolkit/application_properties.h"
#include "toolkit/combo_box.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/icon_file.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"

namespace toolkit {

namespace {

// A constructor has no address, so this wraps one in a function that kControlClasses can point to.
template <class Control>
QWidget* make(QWidget* parent) {
    return new Control(parent);
}

// Ties the class attribute of a <widget> to the function that creates such a widget.
struct ControlClass {
    QStringView name;
    QWidget* (*create)(QWidget* parent);
};

// The classes a layout may use below its root. A class that is not listed is refused both as a
// <widget> and in <customwidgets>, plain Qt ones such as QLabel included. Names are compared
// whole, with case, and carry no namespace.
constexpr ControlClass kControlClasses[] = {
    {u"ComboBox", make<ComboBox>},   {u"ReadOnlyEdit", make<ReadOnlyEdit>},
    {u"Label", make<Label>},         {u"GroupBox", make<GroupBox>},
    {u"StatusBar", make<StatusBar>}, {u"ApplicationProperties", make<ApplicationProperties>},
};

// Null when the class is not listed; otherwise a pointer into the constant table, which stays
// valid for the whole run.
const ControlClass* controlClass(QStringView name) {
    for (const ControlClass& c : kControlClasses)
        if (c.name == name) return &c;
    return nullptr;
}

// The XML that Qt Designer writes, read straight from its UTF-8 bytes.
// QXmlStreamReader takes about 2000 instructions per token, which made
// reading the window's layout cost more than building its widgets; this
// reads elements, attributes, text, character and entity references, CDATA,
// comments and processing instructions, and stops at anything else (a
// document type declaration, a mismatched tag) with MalformedXml.
struct MalformedXml {
    // Thrown by the scanner, which knows nothing of the form; LayoutReader::read() catches it and
    // throws it again with the form's name added.
    QString what;
    qint64 line;
};

class XmlScanner {
public:
    struct Attribute {
        // Both views point into the scanner's data_, so they hold only as long as the scanner
        // does.
        QByteArrayView name;
        QByteArrayView value;  // as written: references not yet replaced
    };

    explicit XmlScanner(QByteArray data);

    // The byte order mark and the XML declaration, before the first element.
    void readProlog();

    // Moves to the next child element of the current element (of the
    // document, before the first call); false once the current element ends.
    bool nextChild();
    // Needs an open element. Once an element's end has been read, this is its parent's name, so
    // callers that still need the name keep a copy of the view, which stays valid because data_
    // does not change.
    QByteArrayView name() const { return open_.back(); }
    // Those of the start tag read last. After a move to a child they are the child's, so an
    // element's attributes must be looked at before its children are.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    // An absent attribute gives nullopt, one written as "" gives an empty string.
    std::optional<QString> attribute(QByteArrayView name) const;
    // The text of the current element, which holds no elements; moves past its end.
    QString text();
    void skipElement();
    qint64 line() const { return line_; }

private:
    [[noreturn]] void fail(const QString& what) const { throw MalformedXml{what, line_}; }
    bool startsWith(QByteArrayView prefix) const {
        return QByteArrayView(pos_, end_ - pos_).startsWith(prefix);
    }
    // Moves pos_ and counts the line ends passed. Code that moves pos_ directly does so only over
    // bytes that cannot be a line end; otherwise the lines in error messages would drift.
    void advance(qsizetype count);
    void skipPast(QByteArrayView terminator, const char* what);
    void skipSpace();
    QByteArrayView readName();
    void readStartTag();
    void readEndTag();
    // Skips a comment, processing instruction or CDATA section at pos_, if any.
    bool skipMarkup();
    void appendText(QByteArray& out, QByteArrayView raw, bool attribute) const;
    static QString decode(const QByteArray& utf8, qint64 line);

    // Owns the bytes that pos_, end_ and the views in open_ and attributes_ point into. It must
    // not be changed after construction, as a change could move the bytes and leave them all
    // dangling.
    QByteArray data_;
    const char* pos_;
    const char* end_;
    qint64 line_ = 1;
    std::vector<QByteArrayView> open_;  // names of the open elements, innermost last
    std::vector<Attribute> attributes_;
    // Such an element has no end tag to find, so the next nextChild() or text() closes it and
    // clears this.
    bool emptyElement_ = false;  // the current element was written <name ... />
    // Tells the end of a finished document from one without any element, and makes a second root
    // an error.
    bool rootSeen_ = false;
};

// The pointers are taken after the move, from the member itself; constData() is used because
// data() could copy a shared array.
XmlScanner::XmlScanner(QByteArray data) : data_(std::move(data)) {
    pos_ = data_.constData();
    end_ = pos_ + data_.size();
}

// Must run before the first nextChild(), which would pass over the declaration as an ordinary
// processing instruction and leave its encoding unchecked.
void XmlScanner::readProlog() {
    // The UTF-8 byte order mark, three bytes that belong to no element.
    if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
    skipSpace();
    if (startsWith("<?xml")) {
        const char* declaration = pos_;
        skipPast("?>", "XML declaration");
        const QByteArrayView text(declaration, pos_ - declaration);
        // A declaration without an encoding is accepted, since UTF-8 is what XML then assumes. The
        // search for the value starts at this word and ignores case, so UTF-8 and utf-8 both pass.
        const qsizetype encoding = text.indexOf("encoding");
        if (encoding >= 0) {
            const QByteArray rest = text.sliced(encoding).toByteArray().toLower();
            if (!rest.contains("utf-8")) fail(QStringLiteral("the layout is not in UTF-8"));
        }
    }
}

void XmlScanner::advance(qsizetype count) {
    for (const char* stop = pos_ + count; pos_ < stop; ++pos_)
        if (*pos_ == '\n') ++line_;
}

// Leaves pos_ just after the terminator. On failure nothing has moved yet, so the reported line is
// the one where the unfinished construct begins.
void XmlScanner::skipPast(QByteArrayView terminator, const char* what) {
    const qsizetype at = QByteArrayView(pos_, end_ - pos_).indexOf(terminator);
    if (at < 0) fail(QStringLiteral("a %1 has no end").arg(QLatin1String(what)));
    advance(at + terminator.size());
}

// These four characters are all that XML counts as white space.
void XmlScanner::skipSpace() {
    while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\n' || *pos_ == '\t' || *pos_ == '\r'))
        advance(1);
}

// False means a start or end tag, or plain text, is at pos_. The bare "<!" has to be tested last,
// because comments and CDATA sections begin with it too. Dropping CDATA here suits nextChild(),
// which ignores character data; text() takes its CDATA sections before it calls this.
bool XmlScanner::skipMarkup() {
    if (startsWith("<!--")) {
        skipPast("-->", "comment");
    } else if (startsWith("<?")) {
        skipPast("?>", "processing instruction");
    } else if (startsWith("<![CDATA[")) {
        skipPast("]]>", "CDATA section");
    } else if (startsWith("<!")) {
        fail(QStringLiteral("document type declarations are not read"));
    } else {
        return false;
    }
    return true;
}

// Stops at white space and at the characters that end a name in a tag. A zero byte stops it as
// well, because strchr also finds the terminator of its own string. Line ends are among the stops,
// so line_ needs no update.
QByteArrayView XmlScanner::readName() {
    const char* start = pos_;
    while (pos_ < end_ && !strchr(" \t\r\n/>=<\"'", *pos_)) ++pos_;
    if (pos_ == start) fail(QStringLiteral("a name is missing"));
    return QByteArrayView(start, pos_ - start);
}

// Makes the element current and collects its attributes. From <a x="1"/> it pushes a, stores x
// with the value 1 and sets emptyElement_; with > at the end instead, emptyElement_ is false and
// an end tag must follow.
void XmlScanner::readStartTag() {
    ++pos_;  // '<'
    open_.push_back(readName());
    // The list holds one tag's attributes only, so the parent's are gone from here on.
    attributes_.clear();
    for (;;) {
        skipSpace();
        if (pos_ == end_) fail(QStringLiteral("the document ends inside a tag"));
        if (*pos_ == '>') {
            ++pos_;
            emptyElement_ = false;
            return;
        }
        if (startsWith("/>")) {
            pos_ += 2;
            emptyElement_ = true;
            return;
        }
        const QByteArrayView name = readName();
        skipSpace();
        if (pos_ == end_ || *pos_ != '=')
            fail(QStringLiteral("attribute %1 has no value").arg(QString::fromUtf8(name)));
        ++pos_;
        skipSpace();
        if (pos_ == end_ || (*pos_ != '"' && *pos_ != '\''))
            fail(QStringLiteral("the value of attribute %1 is not quoted")
                     .arg(QString::fromUtf8(name)));
        // The value runs to the next quote of the same kind, so "it's" may hold the other kind.
        const char quote = *pos_++;
        const char* value = pos_;
        while (pos_ < end_ && *pos_ != quote) {
            // XML forbids a bare < in a value. Stopping here also reports a forgotten closing
            // quote near its place, not at some later quote.
            if (*pos_ == '<') fail(QStringLiteral("an attribute value holds a <"));
            advance(1);
        }
        if (pos_ == end_) fail(QStringLiteral("the document ends inside a tag"));
        for (const Attribute& earlier : attributes_)
            if (earlier.name == name)
                fail(QStringLiteral("attribute %1 is given twice").arg(QString::fromUtf8(name)));
        // Kept raw; attribute() replaces references only for the values that are asked for.
        attributes_.push_back({name, QByteArrayView(value, pos_ - value)});
        ++pos_;
    }
}

// Closes the innermost element, after which its parent is the current one. Since the name must
// match the innermost open element, badly nested tags such as <a><b></a> are refused here.
void XmlScanner::readEndTag() {
    pos_ += 2;  // "</"
    const QByteArrayView name = readName();
    skipSpace();
    if (pos_ == end_ || *pos_ != '>') fail(QStringLiteral("an end tag is not closed"));
    ++pos_;
    // Has to come before the comparison, because back() on an empty vector is undefined.
    if (open_.empty()) fail(QStringLiteral("</%1> closes no element").arg(QString::fromUtf8(name)));
    if (open_.back() != name)
        fail(QStringLiteral("</%1> does not close <%2>")
                 .arg(QString::fromUtf8(name), QString::fromUtf8(open_.back())));
    open_.pop_back();
}

// True leaves the child open and current; false means the element that was current is closed and
// its parent is current again. The caller must read the child to its end before asking for the
// next one, or it would be given the child's own children as siblings.
bool XmlScanner::nextChild() {
    if (emptyElement_) {
        emptyElement_ = false;
        open_.pop_back();
        return false;
    }
    for (;;) {
        // The next < is the next thing of interest. Without one, everything left is passed over
        // and the end of the document is handled below.
        const char* lt = static_cast<const char*>(memchr(pos_, '<', end_ - pos_));
        advance((lt ? lt : end_) - pos_);  // character data here is not read
        // Running out of bytes is a proper end only when no element is open and a root has been
        // read.
        if (pos_ == end_) {
            if (!open_.empty())
                fail(QStringLiteral("the document ends inside <%1>")
                         .arg(QString::fromUtf8(open_.back())));
            if (!rootSeen_) fail(QStringLiteral("the document has no element"));
            return false;
        }
        // A comment or processing instruction is not a child, so the search goes on behind it.
        if (skipMarkup()) continue;
        if (startsWith("</")) {
            readEndTag();
            return false;
        }
        if (open_.empty() && rootSeen_)
            fail(QStringLiteral("there is more than one document element"));
        rootSeen_ = true;
        readStartTag();
        return true;
    }
}

// The line given to decode() is the scanner's present one, so an error names the right place as
// long as the tag's children have not been read yet.
std::optional<QString> XmlScanner::attribute(QByteArrayView name) const {
    for (const Attribute& a : attributes_) {
        if (a.name != name) continue;
        QByteArray value;
        // The true asks for the rules of attribute values, where line ends and tabs become spaces.
        appendText(value, a.value, true);
        return decode(value, line_);
    }
    return std::nullopt;
}

// Joins the pieces between comments and CDATA sections: a&lt;<!-- x -->b gives a<b. White space at
// either end is kept. The bytes are decoded once, at the end tag, from the whole joined content.
QString XmlScanner::text() {
    QByteArray content;
    if (emptyElement_) {
        emptyElement_ = false;
        open_.pop_back();
        return {};
    }
    for (;;) {
        const char* lt = static_cast<const char*>(memchr(pos_, '<', end_ - pos_));
        if (!lt)
            fail(QStringLiteral("the document ends inside <%1>")
                     .arg(QString::fromUtf8(open_.back())));
        // Taken before the piece is passed, so that an encoding error is reported where the last
        // piece of text begins, not where it ends.
        const qint64 line = line_;
        appendText(content, QByteArrayView(pos_, lt - pos_), false);
        advance(lt - pos_);
        if (startsWith("<![CDATA[")) {
            // Nine bytes for "<![CDATA[", and below three for "]]>". What lies between is copied
            // as it stands, so &lt; inside a CDATA section remains those four characters.
            const char* start = pos_ + 9;
            skipPast("]]>", "CDATA section");
            content += QByteArrayView(start, pos_ - 3 - start);
        } else if (startsWith("</")) {
            // Closes the element, so the caller finds the parent current after the text is
            // returned.
            readEndTag();
            return decode(content, line);
        } else if (!skipMarkup()) {
            fail(QStringLiteral("<%1> holds an element where text was expected")
                     .arg(QString::fromUtf8(open_.back())));
        }
    }
}

// Each child that nextChild() opens is closed by the inner call, and the loop ends when this
// element's own end is reached. The content still has to be well formed, but its names and
// attributes are not checked against what the loader knows.
void XmlScanner::skipElement() {
    while (nextChild()) skipElement();
}

// Replaces references and normalises line ends (and, in attribute values,
// white space) as XML prescribes.
void XmlScanner::appendText(QByteArray& out, QByteArrayView raw, bool attribute) const {
    // Most texts need none of it.
    const auto plain = [attribute](char c) {
        return c != '&' && c != '\r' && !(attribute && (c == '\n' || c == '\t'));
    };
    // One look at the bytes allows a single append in place of a copy byte by byte.
    if (std::all_of(raw.begin(), raw.end(), plain)) {
        out += raw;
        return;
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // A carriage return with its line feed counts as one line end: in a text, a\r\nb
            // becomes a\nb; in an attribute value it becomes "a b", with one space, not two.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else if (c != '&') {
            out += c;
        } else {
            const qsizetype semicolon = raw.indexOf(';', i);
            if (semicolon < 0) fail(QStringLiteral("a & is not part of a reference"));
            const QByteArrayView entity = raw.sliced(i + 1, semicolon - i - 1);
            // The loop's own ++i then continues behind the semicolon.
            i = semicolon;
            // The five entities that XML defines without a declaration. Others would need a
            // document type declaration, which the scanner refuses.
            if (entity == "lt") {
                out += '<';
            } else if (entity == "gt") {
                out += '>';
            } else if (entity == "amp") {
                out += '&';
            } else if (entity == "quot") {
                out += '"';
            } else if (entity == "apos") {
                out += '\'';
            } else if (entity.startsWith('#')) {
                // Takes &#65; and &#x41; alike as the letter A. The result goes straight to the
                // output, so a line end written as &#10; survives in an attribute value where a
                // plain one becomes a space.
                bool ok = false;
                const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16)
                                                          : entity.sliced(1).toUInt(&ok, 10);
                // Zero is not a character in XML, and 0x10FFFF is the last code point of Unicode.
                if (!ok || code == 0 || code > 0x10FFFF)
                    fail(QStringLiteral("&%1; is not a character").arg(QString::fromUtf8(entity)));
                const char32_t character = code;
                // The output is still UTF-8 bytes at this stage, so the character is encoded to
                // match the text around it.
                out += QString::fromUcs4(&character, 1).toUtf8();
            } else {
                fail(QStringLiteral("&%1; is not an entity the loader knows")
                         .arg(QString::fromUtf8(entity)));
            }
        }
    }
}

// Takes the line as an argument because text() reports an earlier one than the scanner has
// reached.
QString XmlScanner::decode(const QByteArray& utf8, qint64 line) {
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in the conversion to QString, so hasError() means something only after
    // this line.
    QString text = decoder(utf8);
    if (decoder.hasError()) throw MalformedXml{QStringLiteral("a text is not valid UTF-8"), line};
    return text;
}

// These two names are treated apart from other properties: both go into one QFont, which is set
// before the rest.
constexpr char kFontProperty[] = "font";
constexpr char kFontPixelSizeProperty[] = "fontPixelSize";

// A property as the layout states it; set on the widget once its kind is known.
struct Property {
    // Records which value element the layout used. It is checked later against what the property
    // needs, since a QVariant alone would convert too willingly, such as the string "12" to a
    // number.
    enum Kind { String, Bool, Number, Rect, Keys, StringList, Font, Palette, Icon };
    QByteArray name;
    Kind kind = String;
    QVariant value;  // Keys: the key text, converted by the property's own enumeration
    // Properties are set after the scanner has moved on, so each keeps its own line for error
    // messages.
    qint64 line = 0;
};

// Names given in <tabstops> and <connections>: looked up once the widgets exist.
struct NameAt {
    QString name;
    qint64 line;
};

struct Connection {
    // Sender and receiver are object names; signal and slot are signatures such as clicked(bool).
    QString sender, signal, receiver, slot;
    qint64 line;
};

// Reads one layout into one form. An object serves for a single read(), since its scanner cannot
// go back to the start.
class LayoutReader {
public:
    LayoutReader(Form& form, QByteArray layout);
    void read();

private:
    void readDocument();
    // A negative line stands for the line the scanner has reached. Checks made after the scan pass
    // the line they kept.
    [[noreturn]] void fail(const QString& what, qint64 line = -1) const;
    // Names the current element, so it must be called before that element is read or skipped.
    [[noreturn]] void unknownElement(QByteArrayView parent) const;
    bool nextChild() { return xml_.nextChild(); }
    QString elementName() const { return QString::fromUtf8(xml_.name()); }
    void allowAttributes(std::initializer_list<QByteArrayView> known) const;
    QString requiredAttribute(QByteArrayView name) const;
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
    XmlScanner xml_;
    // Holds the form too, under the root widget's name, so that connections can name it. For a
    // name used twice the later widget is the one found.
    QHash<QString, QWidget*> components_;
    std::vector<Label*> labels_;
    std::vector<NameAt> tabStops_;
    std::vector<Connection> connections_;
};

LayoutReader::LayoutReader(Form& form, QByteArray layout)
    : form_(form), formName_(form.className()), xml_(std::move(layout)) {}

// The message goes in last: it may quote the layout, and a %1 in that text would be taken for a
// place marker by any arg() that followed.
void LayoutReader::fail(const QString& what, qint64 line) const {
    throw std::runtime_error(QStringLiteral("Layout of %1, line %2: %3")
                                 .arg(formName_)
                                 .arg(line < 0 ? xml_.line() : line)
                                 .arg(what)
                                 .toStdString());
}

void LayoutReader::unknownElement(QByteArrayView parent) const {
    fail(QStringLiteral("<%1> in <%2> is not an element the loader knows")
             .arg(elementName(), QString::fromUtf8(parent)));
}

// Must come before the element's text or children are read, because the scanner keeps only the
// latest tag's attributes. An empty list allows none.
void LayoutReader::allowAttributes(std::initializer_list<QByteArrayView> known) const {
    for (const XmlScanner::Attribute& attribute : xml_.attributes()) {
        if (std::find(known.begin(), known.end(), attribute.name) == known.end())
            fail(QStringLiteral("%1 is not an attribute of <%2> the loader knows")
                     .arg(QString::fromUtf8(attribute.name), elementName()));
    }
}

// Treats an empty value like a missing one, so widgets have a name by which they can be looked up.
QString LayoutReader::requiredAttribute(QByteArrayView name) const {
    const std::optional<QString> value = xml_.attribute(name);
    if (!value || value->isEmpty())
        fail(QStringLiteral("<%1> has no %2").arg(elementName(), QString::fromUtf8(name)));
    return *value;
}

// The text of the current element, which holds no elements.
QString LayoutReader::text() { return xml_.text(); }

// Takes a sign, so negative coordinates pass; text that is not a number or does not fit an int is
// refused.
int LayoutReader::number() {
    allowAttributes({});
    const QString digits = text();
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok) fail(QStringLiteral("\"%1\" is not a whole number").arg(digits));
    return value;
}

// Only the scan can throw MalformedXml, so only it is inside the try. The later steps need every
// widget to exist. Connections are made after the properties are set, so that setting, say, a
// combo box's index while building calls no slot that the layout connects.
void LayoutReader::read() {
    try {
        readDocument();
    } catch (const MalformedXml& error) {
        fail(QStringLiteral("the XML cannot be read: %1").arg(error.what), error.line);
    }
    setTabOrder();
    bindEvents();
    fitLabelsToTheirText();
}

// The sections under <ui> may come in any order, as names are not resolved here. A second root
// widget matches no branch, because rootRead is set, and is reported as unknown.
void LayoutReader::readDocument() {
    xml_.readProlog();
    if (!nextChild() || xml_.name() != "ui")
        fail(QStringLiteral("the layout is not a Qt Designer <ui> document"));
    allowAttributes({"version"});
    bool rootRead = false;
    while (nextChild()) {
        const QByteArrayView element = xml_.name();
        if (element == "widget" && !rootRead) {
            readWidget(nullptr);
            rootRead = true;
        } else if (element == "customwidgets") {
            readCustomWidgets();
        } else if (element == "tabstops") {
            readTabStops();
        } else if (element == "connections") {
            readConnections();
        } else if (element == "class" || element == "resources" || element == "slots") {
            xml_.skipElement();  // Qt Designer's own
        } else {
            unknownElement("ui");
        }
    }
    if (!rootRead) fail(QStringLiteral("the layout has no root widget"));
}

// Calls itself for nested widgets; a null parent marks the root. The form already exists, so the
// root's properties and children go straight to it and no widget is created for it.
void LayoutReader::readWidget(QWidget* parent) {
    allowAttributes({"class", "name"});
    const QString className = requiredAttribute("class");
    const QString name = requiredAttribute("name");
    QWidget* widget = nullptr;
    if (!parent) {
        if (className != u"QWidget")
            fail(QStringLiteral("the root widget %1 is a %2; it must be a QWidget")
                     .arg(name, className));
        widget = &form_;
    } else if (const ControlClass* control = controlClass(className)) {
        // Only the form and group boxes may hold widgets. Others are refused here, where the
        // message can name both.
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
    // Null for any other class, which also makes an <item> in such a widget an unknown element.
    auto* combo = qobject_cast<ComboBox*>(widget);

    // Properties are held until the first child element (Designer writes them
    // first) and set together, the font before the rest.
    std::vector<Property> properties;
    // Turns true at the first child widget, or at the end if there is none. A property that comes
    // after that is set at once instead of being held.
    bool propertiesSet = false;
    // Starts with nothing set, so the widget goes on inheriting from its parent whatever the
    // layout leaves out: a fontPixelSize alone keeps the inherited family.
    QFont ownFont;
    QStringList items;
    std::optional<Property> currentIndex;
    auto setHeldProperties = [&] {
        if (propertiesSet) return;
        setProperties(widget, ownFont, properties);
        propertiesSet = true;
    };
    while (nextChild()) {
        const QByteArrayView element = xml_.name();
        if (element == "property") {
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
        } else if (element == "widget") {
            // The parent's font must be in place before the child is built, so that the child is
            // measured in the font it inherits.
            setHeldProperties();
            readWidget(widget);
        } else if (element == "item" && combo) {
            items << readItem();
        } else {
            unknownElement("widget");
        }
    }
    setHeldProperties();
    if (combo) {
        // With the items A, B and C and a currentIndex of 2, C is selected; set any earlier, the
        // index would point into an empty list.
        combo->addItems(items);
        if (currentIndex) setProperty(combo, *currentIndex);
    }
}

// A property holds exactly one value element. It is only read here, not applied, because the
// widget's font has to be set first.
Property LayoutReader::readProperty() {
    allowAttributes({"name", "stdset"});
    Property property;
    property.name = requiredAttribute("name").toLatin1();
    property.line = xml_.line();
    if (!nextChild())
        fail(QStringLiteral("property %1 has no value").arg(QLatin1String(property.name)));
    readValue(property);
    if (nextChild()) unknownElement("property");
    return property;
}

// Stores the value with its kind. The view in kind remains usable after the nested reads, as it
// points into the scanner's data and not at the current element.
void LayoutReader::readValue(Property& property) {
    const QByteArrayView kind = xml_.name();
    if (kind == "string") {
        // Whether Designer offers the text for translation changes nothing here.
        allowAttributes({"notr", "comment", "extracomment", "id"});
        property.kind = Property::String;
        property.value = text();
    } else if (kind == "bool") {
        allowAttributes({});
        const QString word = text();
        if (word != u"true" && word != u"false")
            fail(QStringLiteral("\"%1\" is neither true nor false").arg(word));
        property.kind = Property::Bool;
        property.value = word == u"true";
    } else if (kind == "number") {
        property.kind = Property::Number;
        property.value = number();
    } else if (kind == "rect") {
        property.kind = Property::Rect;
        property.value = readRect();
    } else if (kind == "set" || kind == "enum") {
        allowAttributes({});
        // The text cannot be converted yet: which enumeration it belongs to is known only from the
        // widget's property, in setProperty().
        property.kind = Property::Keys;
        property.value = text();
    } else if (kind == "stringlist") {
        allowAttributes({"notr", "comment", "extracomment", "id"});
        QStringList strings;
        while (nextChild()) {
            if (xml_.name() != "string") unknownElement("stringlist");
            allowAttributes({});
            strings << text();
        }
        property.kind = Property::StringList;
        property.value = strings;
    } else if (kind == "font") {
        allowAttributes({});
        // A <font> may give a family and nothing else; the size comes from fontPixelSize. Without
        // a <family> this stays empty, and takeFontProperty() then leaves the family alone.
        QString family;
        while (nextChild()) {
            if (xml_.name() != "family") unknownElement("font");
            allowAttributes({});
            family = text();
        }
        property.kind = Property::Font;
        property.value = family;
    } else if (kind == "palette") {
        property.kind = Property::Palette;
        property.value = readPalette();
    } else if (kind == "iconset") {
        property.kind = Property::Icon;
        property.value = readIcon();
    } else {
        fail(QStringLiteral("property %1 has a <%2> value, a kind the loader does not know")
                 .arg(QLatin1String(property.name), QString::fromUtf8(kind)));
    }
}

// The sides may come in any order, since moving keeps the size and resizing keeps the corner. With
// setLeft(10) in place of moveLeft(10), a width of 100 read earlier would shrink to 90. A side
// that is not given stays 0.
QRect LayoutReader::readRect() {
    allowAttributes({});
    QRect rect;
    while (nextChild()) {
        const QByteArrayView side = xml_.name();
        if (side == "x")
            rect.moveLeft(number());
        else if (side == "y")
            rect.moveTop(number());
        else if (side == "width")
            rect.setWidth(number());
        else if (side == "height")
            rect.setHeight(number());
        else
            unknownElement("rect");
    }
    return rect;
}

// Roles that the layout does not name are not marked as set, so the widget goes on inheriting
// them.
QPalette LayoutReader::readPalette() {
    allowAttributes({});
    static const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QPalette palette;
    while (nextChild()) {
        const QByteArrayView groupName = xml_.name();
        QPalette::ColorGroup group = QPalette::Active;
        if (groupName == "inactive")
            group = QPalette::Inactive;
        else if (groupName == "disabled")
            group = QPalette::Disabled;
        else if (groupName != "active")
            unknownElement("palette");
        allowAttributes({});
        while (nextChild()) {
            if (xml_.name() != "colorrole") unknownElement(groupName);
            allowAttributes({"role"});
            const QString roleName = requiredAttribute("role");
            bool known = false;
            // The flag is needed because keyToValue() returns -1 for an unknown name, which is not
            // an error value by itself.
            const int role = roles.keyToValue(roleName.toLatin1().constData(), &known);
            if (!known) fail(QStringLiteral("%1 is not a colour role").arg(roleName));
            if (!nextChild() || xml_.name() != "brush")
                fail(QStringLiteral("colour role %1 has no <brush>").arg(roleName));
            // readBrush() consumes the whole <brush>, so the next nextChild() must find the end of
            // the <colorrole>.
            palette.setBrush(group, static_cast<QPalette::ColorRole>(role), readBrush());
            if (nextChild()) unknownElement("colorrole");
        }
    }
    return palette;
}

QBrush LayoutReader::readBrush() {
    allowAttributes({"brushstyle"});
    // Read before the move to <color>, which replaces the attributes. A brush without a style
    // counts as solid.
    const QString style = xml_.attribute("brushstyle").value_or(QStringLiteral("SolidPattern"));
    if (style != u"SolidPattern")
        fail(QStringLiteral("brush style %1 is not one the loader knows").arg(style));
    if (!nextChild() || xml_.name() != "color") fail(QStringLiteral("<brush> has no <color>"));
    const QColor colour = readColor();
    if (nextChild()) unknownElement("brush");
    return QBrush(colour, Qt::SolidPattern);
}

// Opaque unless alpha is given, and a channel that is left out is 0. The alpha attribute has to be
// taken before the channels are read.
QColor LayoutReader::readColor() {
    allowAttributes({"alpha"});
    int alpha = 255;
    if (const std::optional<QString> given = xml_.attribute("alpha")) {
        bool ok = false;
        alpha = given->toInt(&ok);
        if (!ok) fail(QStringLiteral("alpha \"%1\" is not a whole number").arg(*given));
    }
    int red = 0, green = 0, blue = 0;
    while (nextChild()) {
        const QByteArrayView channel = xml_.name();
        if (channel == "red")
            red = number();
        else if (channel == "green")
            green = number();
        else if (channel == "blue")
            blue = number();
        else
            unknownElement("color");
    }
    return QColor(red, green, blue, alpha);
}

QIcon LayoutReader::readIcon() {
    // resource names the .qrc file that Designer found the image in.
    allowAttributes({"resource"});
    QIcon icon;
    // Only the image for the normal, off state is read; other states are refused. Text beside
    // <normaloff>, where Designer repeats the path, is passed over by nextChild().
    while (nextChild()) {
        if (xml_.name() != "normaloff") unknownElement("iconset");
        allowAttributes({});
        try {
            // An unreadable image gets the form's name and the line added below. MalformedXml from
            // text() is not a std::runtime_error, so it passes this catch and reaches read().
            icon = iconFromFile(text());
        } catch (const std::runtime_error& error) {
            fail(QString::fromStdString(error.what()));
        }
    }
    return icon;
}

// An item without a text still gives an empty entry, so the positions that currentIndex counts
// stay as in the layout.
QString LayoutReader::readItem() {
    allowAttributes({});
    QString itemText;
    while (nextChild()) {
        if (xml_.name() != "property") unknownElement("item");
        const Property property = readProperty();
        if (property.name != "text" || property.kind != Property::String)
            fail(QStringLiteral("a list item carries its text only, not %1")
                     .arg(QLatin1String(property.name)));
        itemText = property.value.toString();
    }
    return itemText;
}

// Creates nothing; it only checks that each declared class is one the loader can build, so a
// layout is refused even when it merely declares an unknown class.
void LayoutReader::readCustomWidgets() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != "customwidget") unknownElement("customwidgets");
        allowAttributes({});
        while (nextChild()) {
            const QByteArrayView element = xml_.name();
            if (element == "class") {
                allowAttributes({});
                const QString name = text();
                if (!controlClass(name))
                    fail(QStringLiteral("%1 is a class the loader does not know").arg(name));
            } else if (element == "header") {
                allowAttributes({"location"});
                // Read and dropped, which moves past the element and still refuses one that holds
                // other elements.
                text();
            } else if (element == "extends" || element == "container") {
                allowAttributes({});
                text();
            } else {
                unknownElement("customwidget");
            }
        }
    }
}

void LayoutReader::readTabStops() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != "tabstop") unknownElement("tabstops");
        allowAttributes({});
        // Kept before text() moves the scanner on. The name is looked up only in setTabOrder().
        const qint64 line = xml_.line();
        tabStops_.push_back({text(), line});
    }
}

void LayoutReader::readConnections() {
    allowAttributes({});
    while (nextChild()) {
        if (xml_.name() != "connection") unknownElement("connections");
        allowAttributes({});
        Connection connection{{}, {}, {}, {}, xml_.line()};
        while (nextChild()) {
            const QByteArrayView element = xml_.name();
            // Picks the field that the element fills, so the parts may come in any order. A part
            // that is left out is noticed in bindEvents(), when it is looked up.
            QString* part = element == "sender"     ? &connection.sender
                            : element == "signal"   ? &connection.signal
                            : element == "receiver" ? &connection.receiver
                            : element == "slot"     ? &connection.slot
                                                    : nullptr;
            if (part) {
                allowAttributes({});
                *part = text();
            } else if (element == "hints") {
                xml_.skipElement();  // where Designer draws the arrow
            } else {
                unknownElement("connection");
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
    // Uses |= and not ||, which would stop calling takeFontProperty() after the first font
    // property and lose a fontPixelSize that follows a font.
    for (const Property& property : properties) fontGiven |= takeFontProperty(ownFont, property);
    if (fontGiven) widget->setFont(ownFont);
    // The others keep the layout's order, which matters where one setter depends on an earlier
    // one.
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
        // The font is only gathered here; the caller sets it on the widget, once for family and
        // size together.
        if (!family.isEmpty()) ownFont.setFamily(family);
        return true;
    }
    if (property.name == kFontPixelSizeProperty) {
        const int pixels = property.value.toInt();
        // The kind is checked as well as the value, because toInt() would also accept the string
        // "12". QFont needs a pixel size above 0.
        if (property.kind != Property::Number || pixels <= 0)
            fail(QStringLiteral("property fontPixelSize takes a <number> above 0"), property.line);
        ownFont.setPixelSize(pixels);
        return true;
    }
    return false;
}

// Goes through the meta-object, so that a misspelt name is an error; QObject::setProperty() would
// quietly add a dynamic property instead.
void LayoutReader::setProperty(QWidget* widget, const Property& property) const {
    auto owner = [widget] {
        return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                             QLatin1String(widget->metaObject()->className()));
    };
    // The form's place is the platform's or the position property's; the
    // layout's left and top are where Designer happened to show it.
    if (widget == &form_ && property.name == "geometry" && property.kind == Property::Rect) {
        // A root geometry of 200, 150, 640 by 480 makes the form 640 by 480 and leaves its
        // position as it is.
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
        // A flag type takes several keys joined by |: for a Qt::Alignment,
        // Qt::AlignLeft|Qt::AlignTop gives 1 | 32 = 33. A plain enumeration takes exactly one key.
        const int number = target.isFlagType() ? target.enumerator().keysToValue(keys, &ok)
                                               : target.enumerator().keyToValue(keys, &ok);
        if (!ok)
            fail(QStringLiteral("%1 is not a value of property %2 of %3")
                     .arg(QLatin1String(keys), QLatin1String(property.name), owner()),
                 property.line);
        value = number;
    }
    // write() converts the value to the property's type and returns false when it cannot, so a
    // mismatch is reported instead of being ignored.
    if (!target.isWritable() || !target.write(widget, value))
        fail(QStringLiteral("property %1 of %2 cannot be set from this value")
                 .arg(QLatin1String(property.name), owner()),
             property.line);
}

// Finds only what this layout named, the form included, and not other children that the form may
// have. It does not return null: a missing name throws with the line where it was used.
QObject* LayoutReader::component(const QString& name, qint64 line) const {
    QWidget* found = components_.value(name);
    if (!found) fail(QStringLiteral("the layout has no component %1").arg(name), line);
    return found;
}

void LayoutReader::setTabOrder() const {
    QWidget* previous = nullptr;
    for (const NameAt& stop : tabStops_) {
        // The cast holds because components_ stores widgets only.
        auto* widget = static_cast<QWidget*>(component(stop.name, stop.line));
        // Links neighbours in turn: the stops a, b, c give a to b, then b to c. The pairs must be
        // made in this order, as each call moves the second widget to behind the first.
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// Resolves signatures at run time, so a slot must be declared as one for the meta-object to list
// it. A connection written twice is made twice, and its slot then runs twice.
void LayoutReader::bindEvents() const {
    for (const Connection& c : connections_) {
        QObject* sender = component(c.sender, c.line);
        QObject* receiver = component(c.receiver, c.line);
        const QMetaObject* senderMeta = sender->metaObject();
        const QMetaObject* receiverMeta = receiver->metaObject();
        // The lookup compares signatures literally, so both are first brought to the form that the
        // meta-object stores: changed( const QString & ) becomes changed(QString).
        const QByteArray signal = QMetaObject::normalizedSignature(c.signal.toLatin1().constData());
        const QByteArray slot = QMetaObject::normalizedSignature(c.slot.toLatin1().constData());
        const int signalIndex = senderMeta->indexOfSignal(signal.constData());
        if (signalIndex < 0)
            fail(QStringLiteral("%1 has no signal %2").arg(c.sender, c.signal), c.line);
        const int slotIndex = receiverMeta->indexOfSlot(slot.constData());
        if (slotIndex < 0)
            fail(QStringLiteral("%1 has no slot %2").arg(c.receiver, c.slot), c.line);
        // Fails when the argument types do not match. A slot may take fewer arguments than the
        // signal sends.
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
    // Runs after the whole layout is set, so each label is measured with its final text and font.
    for (Label* label : labels_) label->fitToText();
}

}  // namespace

// For TForm1 this gives :/forms/TForm1.ui. It takes the class name without its namespace, as
// Form::className() returns it, and does not check that the resource exists.
QString FormLoader::resourcePath(const QString& formClassName) {
    return QStringLiteral(":/forms/%1.ui").arg(formClassName);
}

// A device that is already open is read from its present position; one opened here is left open.
// Meant to run once per form, since a second run would add the layout's widgets again.
void FormLoader::build(Form& form, QIODevice& layout) {
    if (!layout.isOpen() && !layout.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Layout of %1 cannot be opened: %2")
                                     .arg(form.className(), layout.errorString())
                                     .toStdString());
    // The reader lives for this statement only. The widgets and connections it made stay with the
    // form, and nothing keeps a view into the layout's bytes.
    LayoutReader(form, layout.readAll()).read();
}

}  // namespace toolkit
