#include "app/window_fonts.h"

#include <QFont>
#include <QString>
#ifdef Q_OS_WIN
#include <QFontDatabase>
#endif

namespace coatwise {

void setUpWindowFonts() {
    // Verdana is rarely installed off Windows. DejaVu Sans, of the free fonts
    // with Cyrillic, comes closest to its label sizes (title 501 px wide for
    // 484, "Dk, А/кв.дм" 78 × 16 for 79 × 16); fontconfig alone might pick another.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
#ifdef Q_OS_WIN
    // Wine has no Verdana and, with its own fonts, Qt draws no text in the
    // selectors and result fields: the program carries DejaVu Sans itself.
    static const int bundledFont =
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSans.ttf"));
    (void)bundledFont;
#endif
}

}  // namespace coatwise
