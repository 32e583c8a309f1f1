/*
 * Searches argv for the log option and holds the one-entry argument list for Qt, which
 * qtArgumentCount() fills in, so it must run before qtArguments() is used.
 */
#include "toolkit/command_line.h"

namespace toolkit {

namespace {

constexpr char kDebugLogOption[] = "--debug-log=";

int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};

}  // namespace

QByteArray debugLogPathFrom(int argc, char** argv) {
    QByteArray path;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // sizeof counts the terminating zero, so 13 - 1 = 12 characters are cut.
        if (arg.startsWith(kDebugLogOption)) path = arg.mid(sizeof kDebugLogOption - 1);
    }
    return path;
}

int& qtArgumentCount(char** argv) {
    static char fallback[] = "coatwise";
    qtArgv[0] = argv && argv[0] ? argv[0] : fallback;
    qtArgc = 1;
    return qtArgc;
}

char** qtArguments() { return qtArgv; }

}  // namespace toolkit
