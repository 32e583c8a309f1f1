// A stand-in for a real program, so the session library can be proven before
// there is one: a window with a line edit and a button at fixed places. With
// --report it writes, on exit, what the user left in it. With --dialog the
// button asks a question in a modal dialog titled "Stand-in".
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool report = app.arguments().contains(QStringLiteral("--report"));
    const bool dialog = app.arguments().contains(QStringLiteral("--dialog"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("  Stand-in"));
    window.resize(651, 495);

    auto* edit = new QLineEdit(&window);
    edit->setGeometry(20, 20, 200, 24);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->setGeometry(240, 20, 80, 24);
    int clicks = 0;
    QString answers;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++clicks;
        if (dialog)
            answers +=
                QMessageBox::question(&window, QStringLiteral("Stand-in"), QStringLiteral("Go on?"),
                                      QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                    ? QLatin1Char('o')
                    : QLatin1Char('c');
    });

    window.show();
    const int code = app.exec();
    if (report)
        std::printf("text=%s\nclicks=%d\nanswers=%s\n", edit->text().toUtf8().constData(), clicks,
                    answers.toUtf8().constData());
    return code;
}
