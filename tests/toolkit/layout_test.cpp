#include <QAbstractItemView>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <random>

#include "support.h"
#include "toolkit/form_loader.h"

namespace toolkit::test {
namespace {

using LayoutTest = FormTest;

TEST_F(LayoutTest, RootIsTheFormAndHandlersAreBoundByName) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->className(), "TLayoutForm");
    EXPECT_EQ(form->windowTitle(), "  Layout test");
    EXPECT_EQ(form->size(), QSize(320, 220));
    EXPECT_EQ(startEvents, QStringList({"FormCreate", "FormShow"}));
    emit form->ComboBox2->click();
    EXPECT_EQ(form->events, QStringList({"ComboBox2Click 1/70"}));
}

TEST_F(LayoutTest, CentresItselfOnTheScreenWhenFirstShown) {
    EXPECT_EQ(form->frameGeometry().center(), form->screen()->geometry().center());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(LayoutTest, FontsTakeTheirPixelHeightsAndPassThemToChildren) {
    EXPECT_EQ(form->Label1->font().pixelSize(), 15);
    EXPECT_EQ(form->GroupBox1->font().pixelSize(), 13);
    EXPECT_EQ(form->Label2->font().pixelSize(), 13);
    EXPECT_EQ(form->ComboBox1->font().pixelSize(), 13);
    EXPECT_EQ(form->Label3->font().pixelSize(), 11);
    EXPECT_NE(form->StatusBar1->font().pixelSize(), 13);
}

TEST_F(LayoutTest, LabelsKeepTheirCornerAndFitTheirText) {
    EXPECT_EQ(form->Label1->pos(), QPoint(80, 4));
    EXPECT_EQ(form->Label1->size(), form->Label1->sizeHint());
    EXPECT_GT(form->Label1->width(), 10);
    const QSize before = form->Label2->size();
    form->Label2->setText("Dk, longer text");
    EXPECT_GT(form->Label2->width(), before.width());
    EXPECT_EQ(form->Label2->pos(), QPoint(11, 24));
    EXPECT_FALSE(form->Label2->wordWrap());
    EXPECT_FALSE(form->Label2->autoFillBackground());
}

TEST_F(LayoutTest, GroupBoxChildrenStandAtTheirClientPositionPlusTheOffset) {
    EXPECT_EQ(form->GroupBox1->clientPosOf(form->ComboBox1), QPoint(18, 32));
    EXPECT_EQ(form->ComboBox1->pos(), QPoint(20, 48));
    EXPECT_EQ(form->GroupBox1->clientArea(), QRect(2, 16, 296, 70));
    EXPECT_EQ(form->GroupBox1->title(), " Box one ");
    EXPECT_EQ(form->GroupBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(LayoutTest, SelectorsAreEditableListsWithoutCompletionOrInsertion) {
    toolkit::ComboBox* combo = form->ComboBox1;
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->completer(), nullptr);
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "1");
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    EXPECT_EQ(combo->view()->sizeHintForRow(0), 16);
    EXPECT_EQ(combo->hint(), " Field one");
    EXPECT_TRUE(combo->showHint());
    EXPECT_FALSE(combo->parentShowHint());
    EXPECT_EQ(form->ComboBox2->hint(), "Short two|Long two");
    EXPECT_TRUE(form->ComboBox2->parentShowHint());
}

TEST_F(LayoutTest, FocusSelectsTheWholeTextAndTypingKeepsAnyText) {
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), "1");
    QTest::keyClicks(form->ComboBox1, "2,5 and more");
    EXPECT_EQ(form->ComboBox1->currentText(), "2,5 and more");
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    EXPECT_EQ(form->ComboBox1->count(), 10);
    EXPECT_EQ(form->ComboBox1->currentText(), "2,5 and more");

    form->PBEdit1->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(form->PBEdit1->selectedText(), "12");
    QTest::keyClicks(form->PBEdit1, "99");
    QTest::keyClick(form->PBEdit1, Qt::Key_Delete);
    EXPECT_EQ(form->PBEdit1->text(), "12");
    EXPECT_TRUE(form->PBEdit1->isReadOnly());
}

TEST_F(LayoutTest, ApplicationPropertiesIsNeverUnderThePointer) {
    auto* props = form->ApplicationProperties1;
    EXPECT_FALSE(props->isVisible());
    EXPECT_EQ(props->size(), QSize(0, 0));
    EXPECT_NE(form->childAt(0, 0), props);
    props->show();
    EXPECT_FALSE(props->isVisible());
}

TEST_F(LayoutTest, ComponentsGoInTheReverseOrderOfTheirCreation) {
    QStringList gone;
    for (QObject* component : {static_cast<QObject*>(form->StatusBar1),
                               static_cast<QObject*>(form->ApplicationProperties1)}) {
        QObject::connect(component, &QObject::destroyed,
                         [&gone, name = component->objectName()] { gone << name; });
    }
    form.reset();
    EXPECT_EQ(gone, QStringList({"ApplicationProperties1", "StatusBar1"}));
}

TEST(FormLayout, MissingLayoutIsAnErrorWhenLayoutsAreRequired) {
    TNoLayoutForm form;
    try {
        form.build(/*layoutRequired=*/true);
        FAIL() << "no error";
    } catch (const toolkit::EResNotFound& error) {
        EXPECT_STREQ(error.what(),
                     "Form resource TNoLayoutForm not found. For resourceless forms CreateNew "
                     "constructor must be used. See the global variable "
                     "RequireDerivedFormResource.");
    }
}

TEST(FormLayout, MissingLayoutGivesAnEmptyFormWhenNotRequired) {
    TNoLayoutForm form;
    int created = 0;
    QObject::connect(&form, &toolkit::Form::created, [&] { ++created; });
    form.build(/*layoutRequired=*/false);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(form.children().isEmpty());
}

TEST(FormLayout, MissingComponentIsNamed) {
    TNoLayoutForm form;
    EXPECT_THROW(form.component<toolkit::Label>("Label9"), std::logic_error);
}

// Building a form runs no code from Qt Designer's plugin folders.
TEST_F(LayoutTest, NoDesignerPluginIsLoaded) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no /proc/self/maps here";
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/designer/")) << "a Designer plugin is mapped";
    EXPECT_FALSE(mapped.contains("libQt6Quick")) << "Qt Quick came in with a plugin";
}

// What a load of `body` (the text between <ui> and </ui>, from line 2 on)
// into a form ends with: the error's message, or "loaded".
std::string loadOutcome(toolkit::Form& form, const char* body) {
    QBuffer layout;
    layout.setData(QByteArray("<ui version=\"4.0\">\n") + body + "\n</ui>\n");
    try {
        toolkit::FormLoader::build(form, layout);
        return "loaded";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

struct BrokenLayout {
    const char* name;
    const char* body;
    const char* error;
};
void PrintTo(const BrokenLayout& c, std::ostream* out) { *out << c.name; }

#define FORM1(children) "<widget class=\"QWidget\" name=\"Form1\">" children "</widget>"

const BrokenLayout kBrokenLayouts[] = {
    {"ClassItDoesNotKnow", FORM1("<widget class=\"QPushButton\" name=\"Button1\"/>"),
     "Layout of TNoLayoutForm, line 2: Button1 is a QPushButton, a class the loader does not "
     "know"},
    {"PropertyTheControlLacks",
     FORM1("<widget class=\"Label\" name=\"Label1\">"
           "<property name=\"colour\"><string>red</string></property></widget>"),
     "Layout of TNoLayoutForm, line 2: Label1 (toolkit::Label) has no property colour"},
    {"ElementItDoesNotKnow",
     FORM1("<widget class=\"GroupBox\" name=\"GroupBox1\">"
           "<layout class=\"QVBoxLayout\" name=\"Column\"/></widget>"),
     "Layout of TNoLayoutForm, line 2: <layout> in <widget> is not an element the loader knows"},
    {"ValueKindItDoesNotKnow",
     FORM1("<widget class=\"Label\" name=\"Label1\">"
           "<property name=\"text\"><cstring>Dk</cstring></property></widget>"),
     "Layout of TNoLayoutForm, line 2: property text has a <cstring> value, a kind the loader "
     "does not know"},
    {"AttributeItDoesNotKnow", FORM1("<widget class=\"Label\" name=\"Label1\" native=\"true\"/>"),
     "Layout of TNoLayoutForm, line 2: native is not an attribute of <widget> the loader knows"},
    {"FontPartItDoesNotKnow",
     FORM1("<widget class=\"Label\" name=\"Label1\"><property name=\"font\">"
           "<font><family>Verdana</family><bold>true</bold></font></property></widget>"),
     "Layout of TNoLayoutForm, line 2: <bold> in <font> is not an element the loader knows"},
    {"KeyOutsideThePropertysEnumeration",
     FORM1("<widget class=\"ReadOnlyEdit\" name=\"PBEdit1\">\n"
           "<property name=\"alignment\"><set>Qt::AlignMiddle</set></property></widget>"),
     "Layout of TNoLayoutForm, line 3: Qt::AlignMiddle is not a value of property alignment of "
     "PBEdit1 (toolkit::ReadOnlyEdit)"},
    {"ValueThePropertyCannotTake",
     FORM1("<widget class=\"Label\" name=\"Label1\">"
           "<property name=\"geometry\"><string>wide</string></property></widget>"),
     "Layout of TNoLayoutForm, line 2: property geometry of Label1 (toolkit::Label) cannot be set "
     "from this value"},
    {"IconThatIsMissing",
     FORM1("<property name=\"windowIcon\"><iconset><normaloff>:/icons/none.png</normaloff>"
           "</iconset></property>"),
     "Layout of TNoLayoutForm, line 2: icon :/icons/none.png does not exist"},
    {"WidgetInsideAControl",
     FORM1("<widget class=\"Label\" name=\"Label1\"><widget class=\"Label\" name=\"Label2\"/>"
           "</widget>"),
     "Layout of TNoLayoutForm, line 2: Label2 is inside Label1, which holds no widgets"},
    {"RootOfAnotherClass", "<widget class=\"QDialog\" name=\"Form1\"/>",
     "Layout of TNoLayoutForm, line 2: the root widget Form1 is a QDialog; it must be a QWidget"},
    {"NoRootWidget", "<class>Form1</class>",
     "Layout of TNoLayoutForm, line 3: the layout has no root widget"},
    {"CustomWidgetItDoesNotKnow",
     FORM1("") "\n<customwidgets><customwidget><class>Slider</class><extends>QSlider</extends>"
               "</customwidget></customwidgets>",
     "Layout of TNoLayoutForm, line 3: Slider is a class the loader does not know"},
    {"TabStopWithoutWidget", FORM1("") "\n<tabstops>\n<tabstop>ComboBox9</tabstop></tabstops>",
     "Layout of TNoLayoutForm, line 4: the layout has no component ComboBox9"},
    {"SignalTheSenderLacks",
     FORM1("<widget class=\"ComboBox\" name=\"ComboBox1\"/>") "\n<connections><connection><sender>"
                                                              "ComboBox1</"
                                                              "sender><signal>clicked()</signal>"
                                                              "<receiver>Form1</"
                                                              "receiver><slot>ComboBox1Click()</"
                                                              "slot></connection></connections>",
     "Layout of TNoLayoutForm, line 3: ComboBox1 has no signal clicked()"},
    {"SlotTheFormLacks",
     FORM1("<widget class=\"ComboBox\" name=\"ComboBox1\"/>") "\n<connections><connection><sender>"
                                                              "ComboBox1</sender><signal>click()</"
                                                              "signal>"
                                                              "<receiver>Form1</"
                                                              "receiver><slot>ComboBox1Click()</"
                                                              "slot></connection></connections>",
     "Layout of TNoLayoutForm, line 3: Form1 has no slot ComboBox1Click()"},
    {"XmlCutShort", FORM1("<widget class=\"Label\" name=\"Label1\">"),
     "Layout of TNoLayoutForm, line 3: the XML cannot be read: </ui> does not close <widget>"},
    {"EntityXmlDoesNotDefine",
     FORM1("<widget class=\"Label\" name=\"Label1\">"
           "<property name=\"text\"><string>&nbsp;</string></property></widget>"),
     "Layout of TNoLayoutForm, line 2: the XML cannot be read: &nbsp; is not an entity the "
     "loader knows"},
    {"DocumentTypeDeclaration", "<!DOCTYPE ui>\n" FORM1(""),
     "Layout of TNoLayoutForm, line 2: the XML cannot be read: document type declarations are "
     "not read"},
};

class BrokenLayouts : public ::testing::TestWithParam<BrokenLayout> {};

TEST_P(BrokenLayouts, StopTheLoadNamingWhatIsWrong) {
    TNoLayoutForm form;
    EXPECT_EQ(loadOutcome(form, GetParam().body), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(FormLayout, BrokenLayouts, ::testing::ValuesIn(kBrokenLayouts),
                         [](const auto& c) { return std::string(c.param.name); });

// The loader reads text with a parser of its own: whatever bytes a layout
// holds, it loads or stops with its message; it never crashes or reads past
// the text (the sanitizer build watches that). A seeded mutation run over a
// real layout: bytes flipped, put in, taken out, and texts cut short. It found
// an unclosed XML declaration escaping as an error of no standard kind.
TEST(FormLayout, AnyBytesLoadOrStopWithAMessage) {
    QFile file(toolkit::FormLoader::resourcePath("TLayoutForm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    std::mt19937 random(20261215);
    const char alphabet[] = "<>/=\"'&;#x![]-?CDATA \n\r\t\xC3\xA9\xFF" "0123456789abcdefwidgetname";
    int loaded = 0;
    for (int run = 0; run < 2000; ++run) {
        QByteArray bytes = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size()));
            const char c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 4) {
                case 0:
                    bytes[at] = c;
                    break;
                case 1:
                    bytes.insert(at, c);
                    break;
                case 2:
                    bytes.remove(at, 1 + static_cast<qsizetype>(random() % 8));
                    break;
                default:
                    bytes.truncate(at);
                    break;
            }
        }
        TNoLayoutForm form;
        QBuffer layout(&bytes);
        try {
            toolkit::FormLoader::build(form, layout);
            ++loaded;
        } catch (const std::runtime_error& error) {
            ASSERT_EQ(std::string(error.what()).rfind("Layout of TNoLayoutForm", 0), 0u)
                << error.what();
        } catch (...) {
            FAIL() << "an error of another kind, for:\n" << bytes.toStdString();
        }
    }
    EXPECT_LT(loaded, 2000) << "the mutations reach the parser's errors";
}

// References, CDATA, comments and Windows line ends mean what XML says they mean.
TEST(FormLayout, TextsReadAsXmlDefinesThem) {
    TNoLayoutForm form;
    ASSERT_EQ(loadOutcome(form, FORM1("<!-- a comment --><widget class=\"Label\" name=\"Label1\">"
                                      "<property name=\"text\"><string>a&lt;b&amp;&#1042;&#x422;"
                                      "\r\nc<![CDATA[<d>]]></string></property></widget>")),
              "loaded");
    EXPECT_EQ(form.findChild<toolkit::Label*>("Label1")->text(), u"a<b&ВТ\nc<d>");
}

// What Qt Designer writes for itself alone loads and changes nothing.
const char kDesignerOnlyParts[] =
    "<class>Form1</class>\n" FORM1("<widget class=\"ComboBox\" name=\"ComboBox1\"/>") "\n"
    "<customwidgets><customwidget><class>ComboBox</class><extends>QComboBox</extends>"
    "<header location=\"local\">toolkit/combo_box.h</header></customwidget></customwidgets>\n"
    "<resources><include location=\"forms.qrc\"/></resources>\n"
    "<connections><connection><sender>ComboBox1</sender><signal>click()</signal>"
    "<receiver>Form1</receiver><slot>FormCreate()</slot>"
    "<hints><hint type=\"sourcelabel\"><x>10</x><y>20</y></hint></hints></connection>"
    "</connections>\n"
    "<slots><slot>FormCreate()</slot></slots>";

TEST(FormLayout, DesignerOnlyPartsAreSkipped) {
    TLayoutForm form;
    ASSERT_EQ(loadOutcome(form, kDesignerOnlyParts), "loaded");
    emit form.findChild<toolkit::ComboBox*>("ComboBox1")->click();
    EXPECT_EQ(form.events, QStringList({"FormCreate"}));
}

#undef FORM1

}  // namespace
}  // namespace toolkit::test
