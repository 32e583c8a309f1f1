// What a long paste into a selector costs: the paste itself, then a click
// that reports the text as not a number, until the error dialog is on screen.
// Each size runs in a fresh process of its own (peak memory is per process),
// the main window on the offscreen platform; the reference is the same steps
// with a one-character text, measured in the same run.
//
//   long_text_bench [--runs N] [BYTES ...]     default sizes: 300, 1 MB, 10 MB
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/window_fonts.h"
#include "gui_support.h"
#include "rates/number_text.h"
#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/error_dialog.h"
#include "ui/main_window.h"

namespace {

struct Sample {
    double pasteMs = 0;
    double dialogMs = 0;
    double peakMiB = 0;
    long pasted = 0;  // characters the field holds after the paste
};

// In the child: one paste of `bytes` characters and one click.
int measure(int argc, char** argv, long bytes) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    coatwise::readNumberFormat();
    toolkit::Application app(argc, argv);
    app.setTitle(QStringLiteral("Coatwise"));
    app.initialize(QIcon());
    coatwise::setUpWindowFonts();
    auto* window = app.createForm<coatwise::TForm1>();
    window->show();
    QApplication::processEvents();

    auto* zinc = toolkit::test::component<toolkit::ComboBox>(*window, QStringLiteral("ComboBox1"));
    QApplication::clipboard()->setText(QString(static_cast<qsizetype>(bytes), u'7') + u'x');
    Sample s;
    QElapsedTimer clock;
    clock.start();
    zinc->lineEdit()->selectAll();
    zinc->lineEdit()->paste();
    QApplication::processEvents();
    s.pasteMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    s.pasted = zinc->currentText().size();

    toolkit::test::Mouse mouse;
    mouse.wait(1000);
    clock.restart();
    toolkit::test::whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        QApplication::processEvents();  // laid out and painted once
        s.dialogMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        dialog.accept();
    });
    mouse.click(zinc, toolkit::test::Mouse::fieldOf(zinc));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    s.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("%.3f %.3f %.2f %ld\n", s.pasteMs, s.dialogMs, s.peakMiB, s.pasted);
    return 0;
}

Sample runChild(const char* self, long bytes) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const std::string size = std::to_string(bytes);
        execl(self, self, "--child", size.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Sample s;
    if (std::sscanf(text.c_str(), "%lf %lf %lf %ld", &s.pasteMs, &s.dialogMs, &s.peakMiB,
                    &s.pasted) != 4) {
        std::fprintf(stderr, "the run with %ld bytes failed (status %d)\n", bytes, status);
        std::exit(1);
    }
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") {
        int qtArgc = 1;
        return measure(qtArgc, argv, std::atol(argv[2]));
    }
    int runs = 5;
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) sizes = {300, 1'000'000, 10'000'000};
    sizes.insert(sizes.begin(), 1);  // the reference

    std::vector<std::vector<Sample>> samples(sizes.size());
    for (int r = 0; r < runs; ++r)  // round robin, so a busy moment hits every size alike
        for (std::size_t i = 0; i < sizes.size(); ++i)
            samples[i].push_back(runChild("/proc/self/exe", sizes[i]));

    std::printf("%12s %10s %12s %10s %12s %10s %12s\n", "pasted", "paste ms", "dialog ms", "x ref",
                "peak MiB", "x ref", "field holds");
    double refDialog = 0, refPeak = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::vector<double> paste, dialog, peak;
        for (const Sample& s : samples[i]) {
            paste.push_back(s.pasteMs);
            dialog.push_back(s.dialogMs);
            peak.push_back(s.peakMiB);
        }
        const double d = median(dialog), p = median(peak);
        if (i == 0) refDialog = d, refPeak = p;
        std::printf("%12ld %10.1f %12.1f %10.2f %12.1f %10.2f %12ld\n", sizes[i] + 1, median(paste),
                    d, d / refDialog, p, p / refPeak, samples[i][0].pasted);
    }
    std::printf("median of %d runs each; the first row is the reference\n", runs);
    return 0;
}
