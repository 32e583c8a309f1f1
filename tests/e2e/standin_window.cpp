// A stand-in for a real program, so the session library can be proven before
// there is one: a window with a line edit and a button at fixed places. With
// --report it writes, on exit, what the user left in it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool report = app.arguments().contains(QStringLiteral("--report"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("  Stand-in"));
    window.resize(651, 495);

    auto* edit = new QLineEdit(&window);
    edit->setGeometry(20, 20, 200, 24);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->setGeometry(240, 20, 80, 24);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

    window.show();
    const int code = app.exec();
    if (report)
        std::printf("text=%s\nclicks=%d\n", edit->text().toUtf8().constData(), clicks);
    return code;
}
