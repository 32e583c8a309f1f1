#pragma once

// Base of every form. A form class is the root of its Qt Designer layout
// (<ClassName>.ui, compiled by uic, cmake/FormLayout.cmake): it holds its Ui::
// object, and its constructor calls setupUi(this), then layoutBuilt().
//
// Properties a layout sets on its root widget:
//   position    "screenCenter": centred on the primary screen when first shown,
//               its title bar kept on that screen when it does not fit;
//               "designed" (default): where the layout or the platform puts it.
//   maximizable false: the title bar has no (or a disabled) maximise button.
//   icon        the window's icon, read from this image file or resource; a
//               layout's windowIcon would have Qt offer the file to every image
//               plug-in first (see icon_file.h).
//   hint, showHint, parentShowHint: as for every control.

#include <QString>
#include <QWidget>

#include "toolkit/hint_properties.h"

namespace toolkit {

class Form : public QWidget, public HintHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(QString position READ position WRITE setPosition)
    Q_PROPERTY(bool maximizable READ maximizable WRITE setMaximizable)
    Q_PROPERTY(QString icon READ icon WRITE setIcon)

public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    QString className() const;  // without namespace, as the layout names it

    QString position() const { return position_; }
    void setPosition(const QString& position) { position_ = position; }
    bool maximizable() const { return maximizable_; }
    void setMaximizable(bool on);
    QString icon() const { return icon_; }
    // Throws std::runtime_error when the file cannot be read as an image.
    void setIcon(const QString& path);

    void setVisible(bool visible) override;

signals:
    void created();  // after the layout has been built and its events bound
    void shown();    // each time the form is shown (not on restore from minimised)
    void closed();   // the form was closed (its close was not refused)

protected:
    // Called by the form's constructor once setupUi(this) has built its
    // layout: sizes the labels that got no text to their fonts, then created().
    void layoutBuilt();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeOnPrimaryScreen();

    QString position_ = QStringLiteral("designed");
    bool maximizable_ = true;
    QString icon_;
    bool shownBefore_ = false;
};

}  // namespace toolkit
