#pragma once
// One row of a frame of a readout: a description, a value and a unit, as the
// control decoded them (raw texts; the page escapes them).
#include <QString>

class THTMLBaseClass;

class TMBusData {
public:
    QString Description;
    QString Value;
    QString Unit;

    // The row as one table row of seven cells; index is its position in the frame.
    void GenerateHTML(THTMLBaseClass& page, int index) const;
};
