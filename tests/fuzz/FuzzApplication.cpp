/*
 * Builds the process's one offscreen QApplication and program folder as function statics on the
 * first call, but sets both environment variables again on every call.
 */
#include "tests/fuzz/FuzzApplication.h"

#include <QApplication>
#include <cstdlib>

const ovtest::TempFolder& StartFuzzApplication() {
    static const ovtest::TempFolder programFolder("ovis-fuzz-");
    // Static, because the QApplication keeps argc by reference and uses argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    setenv("OVIS_PROGRAM_DIR", programFolder.str().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Left to the process's end, as a program's application is.
    static QApplication* const application = new QApplication(argc, argv);
    (void)application;
    return programFolder;
}
