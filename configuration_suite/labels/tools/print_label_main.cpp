// Prints one copy of a label template through the suite's label application,
// for checking a printer by hand:
//   print_label [--output OUTPUT] TEMPLATE [NAME=VALUE ...]
// --output stores the label output first (a PDF folder or a printer name,
// LabelApplication.h). The exit code is GetLastError's.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/labels/LabelVariables.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--output")) {
        if (!SetLabelOutput(arguments[1])) {
            std::fprintf(stderr, "The output setting could not be stored\n");
            return 2;
        }
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: print_label [--output OUTPUT] TEMPLATE [NAME=VALUE ...]\n");
        return 2;
    }

    const std::unique_ptr<ILabelApplication> labels = CreateLabelApplication();
    ILabelDocument* document = labels->Documents()->Open(arguments[0], 0);
    if (document == nullptr) {
        std::fprintf(stderr, "Open: error %d\n", labels->GetLastError());
        return labels->GetLastError();
    }
    TLabelValues values;
    for (const QString& assignment : arguments.mid(1))
        values.emplace_back(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    FillLabelVariables(*document, values);
    document->PrintDocument(1);
    const int error = labels->GetLastError();
    std::fprintf(error == 0 ? stdout : stderr, "PrintDocument to \"%s\": error %d\n",
                 qPrintable(LabelOutput()), error);
    labels->Quit();
    return error;
}
