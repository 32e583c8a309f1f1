#pragma once

// Every widget can carry a hint and a show-hints switch. The toolkit's controls
// declare them as Qt properties (HintHolder); any other widget may carry the same
// names as dynamic properties, so the hint search treats all widgets alike.

#include <QString>

class QObject;
class QWidget;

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

// Holds the three hint properties for a toolkit control; the control declares
// them with Q_PROPERTY so that stored layouts can set them.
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
