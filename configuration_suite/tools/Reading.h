#pragma once
// A readout of the M-Bus frames: the frames read in one pass, in the order
// read, rendered as one HTML page for the window's browser, for printing
// through a hidden browser, or for a file.
#include <QString>
#include <cstdint>
#include <vector>

#include "configuration_suite/tools/MBusFrame.h"

class TApplicationVariables;
class TCppWebBrowser;
class THTMLBaseClass;

enum TReadingMode { rmPrinter = 0, rmDisplay = 1, rmFile = 2 };

class TReading {
public:
    explicit TReading(TApplicationVariables* variables);

    // Call right after a good MBUS_REQUD2 for the frame.
    void AddFrame(const QString& frameName, uint8_t frameNumber);

    // The whole page; rmDisplay adds the fold script and images.
    void GenerateHTML(TReadingMode mode, THTMLBaseClass& page) const;
    void ToDisplay(TCppWebBrowser* browser) const;
    void ToPrinter(TCppWebBrowser* browser) const;
    // The rmFile page written whole; raises EFCreateError, the former file
    // then stays as it was.
    void ToHTMLFile(const QString& fileName) const;

    TApplicationVariables* const Variables;
    std::vector<TMBusFrame> Frames;

private:
    void LoadInBrowser(TReadingMode mode, TCppWebBrowser* browser) const;
};
