#pragma once

// Non-visual component that passes the application's hint-change notification
// to the form: hint() is emitted each time the application's hint text changes.
// It joins the application's hint listeners when created (by the layout) and
// leaves them when destroyed. In a layout it is a QWidget-based custom widget;
// it stays hidden, has no size and never takes the mouse.

#include <QWidget>

namespace toolkit {

class ApplicationProperties : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationProperties(QWidget* parent = nullptr);
    ~ApplicationProperties() override;

    void setVisible(bool visible) override;

signals:
    void hint();

private:
    int listenerId_ = 0;
};

}  // namespace toolkit
