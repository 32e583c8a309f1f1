// The toolkit's floor for start-up: an empty top-level window of the main
// window's size and title, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("  Coatwise"));
    window.resize(651, 495);
    window.show();
    return app.exec();
}
