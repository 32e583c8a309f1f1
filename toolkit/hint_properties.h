#pragma once

// Every widget can carry a hint and a show-hints switch. The toolkit's controls
// declare them as Qt properties (HintHolder); any other widget may carry the same
// names as dynamic properties, so the hint search treats all widgets alike.

#include <QObject>
#include <QString>

class QWidget;

// The hint properties as Qt properties of a control that derives from
// HintHolder. moc expands the macro, as it does Qt's own that stand for
// Q_PROPERTY or Q_CLASSINFO lines (QML_ELEMENT among them): its preprocessor
// reads this header through the include, and Q_PROPERTY stays a word of its
// own while it runs.
#define COATWISE_HINT_PROPERTIES                              \
    Q_PROPERTY(QString hint READ hint WRITE setHint)          \
    Q_PROPERTY(bool showHint READ showHint WRITE setShowHint) \
    Q_PROPERTY(bool parentShowHint READ parentShowHint WRITE setParentShowHint)

namespace toolkit {

inline constexpr char kHintProperty[] = "hint";
inline constexpr char kShowHintProperty[] = "showHint";
inline constexpr char kParentShowHintProperty[] = "parentShowHint";

QString hintOf(const QObject* widget);
// Gives a plain widget a hint (also as its accessible description).
void setHint(QWidget* widget, const QString& hint);

// Whether hints are on for the widget: taken from the parent while
// parentShowHint holds, else the widget's own showHint. A window ends the chain.
bool hintsOn(const QWidget* widget);

// "short|long": the pop-up shows the short part, the status line the long one.
QString shortHint(const QString& hint);
QString longHint(const QString& hint);

// Holds the three hint properties for a toolkit control, which declares them
// with COATWISE_HINT_PROPERTIES in its class body, beside Q_OBJECT, so that
// stored layouts and Designer set them.
class HintHolder {
public:
    QString hint() const { return hint_; }
    void setHint(const QString& hint);
    bool showHint() const { return showHint_; }
    void setShowHint(bool on);  // also switches parentShowHint off
    bool parentShowHint() const { return parentShowHint_; }
    void setParentShowHint(bool on);

protected:
    explicit HintHolder(QWidget* self) : self_(self) {}

private:
    QWidget* self_;
    QString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
};

}  // namespace toolkit
