// What the main window's widgets cost by themselves: the same controls, fonts,
// texts and places, built in plain code, with no stored layout, no toolkit
// layer of ours and no handlers. The program's start-up is measured against it.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>
#include <array>

namespace {

struct Heading {
    const char* text;
    int x, y;
    bool subscript;
};

// One metal's box, its x, y, width and height in window pixels. Inside the box main adds 2 to the
// horizontal offsets and 16 to the headings' vertical ones, so zinc's first heading {9, 8} puts
// its label at (11, 24).
struct Group {
    int x, y, width, height;
    const char* caption;
    std::array<QPoint, 7> headings;  // in the heading order below
    int density_x, density_width;
    // One UTF-8 string split at single spaces, so an item cannot contain a space and a doubled
    // space would add an empty item.
    const char* density_items;
    int efficiency_x, efficiency_width;
    const char* efficiency_items;
    int result_x, result_width;
    const char* result;
};

// Entry i is placed by a group's headings[i] and takes its font from heading_subscript[i], so the
// three arrays must keep one order. Entries 1 to 3 read as one heading, split so that its middle
// can be smaller and lower: zinc's stand at x 120, 128 and 136, the middle one 7 pixels down.
const std::array<const char*, 7> heading_texts = {"Dk, А/кв.дм", "В",  "Т",        ", %",
                                                  "V",           "ос", ", мкм/час"};
const std::array<bool, 7> heading_subscript = {false, false, true, false, false, true, false};

// Zinc has to stay first, because main pads the tooltips of the entries after it. The order is
// also the order of creation, which Qt takes for the Tab key. Values are positional and follow
// Group's members.
const std::array<Group, 8> groups = {{
    {8,
     48,
     320,
     88,
     " Скорость электроосаждения цинка ",
     {{{9, 8}, {120, 8}, {128, 15}, {136, 8}, {211, 6}, {223, 15}, {239, 6}}},
     18,
     60,
     "1 2 3 4 5 6 7 8 9 10",
     112,
     64,
     "70 75 80 85 90 95 100",
     211,
     80,
     "12"},
    {336,
     48,
     308,
     89,
     " Скорость осаждения кадмия ",
     {{{8, 6}, {118, 8}, {128, 11}, {136, 8}, {192, 6}, {200, 11}, {216, 8}}},
     16,
     64,
     "0,5 1,0 2,0 3,0 4,0 5,0 6,0 7,0 8,0 10,0",
     109,
     59,
     "75 80 85 90 95 100",
     200,
     80,
     "9,1"},
    {8,
     145,
     320,
     89,
     " Скорость осаждения меди ",
     {{{9, 8}, {120, 8}, {128, 16}, {136, 8}, {211, 8}, {221, 11}, {239, 8}}},
     16,
     60,
     "1 2 3 4 5 10",
     112,
     63,
     "80 85 90 95 98 100",
     211,
     80,
     "10,5"},
    {337,
     145,
     307,
     90,
     "  Скорость осаждения никеля ",
     {{{8, 8}, {118, 8}, {128, 15}, {136, 8}, {192, 8}, {200, 11}, {216, 8}}},
     16,
     66,
     "0,5 1,1 2 3 4 5 10",
     109,
     61,
     "50 60 70 80 90 95",
     202,
     80,
     "3,1"},
    {8,
     248,
     320,
     88,
     "  Скорость осаждения железа",
     {{{9, 8}, {120, 8}, {128, 15}, {136, 12}, {211, 8}, {224, 11}, {240, 8}}},
     18,
     60,
     "1 3 5 10 20 30 50",
     113,
     63,
     "80 85 90 92 95 98",
     211,
     80,
     "10,7"},
    {334,
     248,
     310,
     88,
     "  Скорость осаждения олова ",
     {{{8, 8}, {118, 8}, {128, 12}, {136, 11}, {192, 8}, {200, 15}, {216, 9}}},
     16,
     64,
     "0,5 1,0 2,0 2,5 3,0 3,5",
     112,
     63,
     "70 75 80 85 90 95",
     203,
     82,
     "10,6"},
    {8,
     352,
     320,
     89,
     "  Скорость осаждения хрома ",
     {{{9, 8}, {120, 8}, {128, 15}, {136, 8}, {211, 8}, {223, 15}, {232, 12}}},
     16,
     62,
     "10 15 20 30 50 80 100",
     113,
     64,
     "13 15 18 20 22",
     211,
     80,
     "6,1"},
    {337,
     352,
     307,
     90,
     "  Скорость осаждения серебра ",
     {{{7, 8}, {117, 8}, {127, 15}, {136, 8}, {201, 8}, {213, 15}, {232, 12}}},
     13,
     65,
     "0,1 0,2 0,3 0,4 0,5 1,0",
     108,
     64,
     "90 92 94 96 98 100",
     202,
     80,
     "3,4"},
}};

// Sized in pixels, not points, so the text keeps its proportion to the fixed pixel geometry
// whatever the screen's font resolution.
QFont verdana(int pixels) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    return font;
}

// Labels and group boxes draw their text with WindowText, line edits with Text, so setting these
// roles together lets one function serve them all. Starting from the widget's own palette leaves
// its other colours alone.
void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// The parent owns the returned box and deletes it; callers may ignore the pointer.
QComboBox* selector(QWidget* parent, int x, int width, const char* items, const QString& hint) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Has to follow setEditable(true), which creates the line edit and its default completer;
    // without a line edit there is no completer to remove.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(8);
    box->addItems(QString::fromUtf8(items).split(QLatin1Char(' ')));
    box->setCurrentIndex(0);
    // The same 2 and 16 offsets as the headings, with a fixed row at 32: zinc's density list, x
    // 18, lands at (20, 48).
    box->setGeometry(2 + x, 16 + 32, width, 24);
    box->setToolTip(hint);
    return box;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QColor maroon(128, 0, 0), navy(0, 0, 128), red(255, 0, 0);

    // Declared after the application object, so it is destroyed before it. The widgets made with
    // new below are its children or grandchildren and go with it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("  Coatwise"));
    window.resize(651, 495);

    auto* title = new QLabel(
        QStringLiteral("Расчет скорости электроосаждения гальванических покрытий"), &window);
    title->setFont(verdana(15));
    colour(title, maroon);
    title->move(80, 16);

    bool zinc = true;
    for (const Group& g : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.caption), &window);
        box->setGeometry(g.x, g.y, g.width, g.height);
        // Children inherit the box's font and navy text, so only the subscripts, at 11 pixels, and
        // the red result field depart from them.
        box->setFont(verdana(13));
        colour(box, navy);
        for (std::size_t i = 0; i < heading_texts.size(); ++i) {
            auto* label = new QLabel(QString::fromUtf8(heading_texts[i]), box);
            if (heading_subscript[i]) label->setFont(verdana(11));
            label->move(2 + g.headings[i].x(), 16 + g.headings[i].y());
        }
        // Empty in the first pass only. Zinc's density hint therefore starts with one space and
        // the other metals' with two.
        const QString pad = zinc ? QString() : QStringLiteral(" ");
        selector(box, g.density_x, g.density_width, g.density_items,
                 pad + QStringLiteral(" Поле выбора катодной плотности тока"));
        selector(box, g.efficiency_x, g.efficiency_width, g.efficiency_items,
                 pad + QStringLiteral("Поле выбора катодного выхода по току"));
        auto* result = new QLineEdit(QString::fromUtf8(g.result), box);
        // Read-only rather than disabled, so the number keeps its normal colour and can still be
        // selected and copied.
        result->setReadOnly(true);
        result->setAlignment(Qt::AlignCenter);
        result->setFont(verdana(13));
        colour(result, red);
        result->setGeometry(2 + g.result_x, 16 + 32, g.result_width, 24);
        result->setToolTip(pad + QStringLiteral(" Результат расчета скорости осаждения покрытия"));
        zinc = false;
    }

    auto* footer = new QLabel(QStringLiteral("Сайт \"Гальваника\" www.example.org"), &window);
    footer->setFont(verdana(13));
    colour(footer, red);
    footer->move(136, 448);

    // A plain QWidget does not place a status bar as QMainWindow would, so it is set by hand: 472
    // + 23 = 495, the window's bottom edge.
    auto* status = new QStatusBar(&window);
    status->setSizeGripEnabled(true);
    status->setGeometry(0, 472, 651, 23);

    // Comes after the children are built: they appear with their parent, while one added to a
    // visible window stays hidden until shown itself.
    window.show();
    return app.exec();
}
