#pragma once
// Message and page fragments name their colours as the class library does
// ("clRed"); Qt's rich text and the browser want CSS colours.
#include <QString>

// The CSS colour ("#RRGGBB") of a class-library colour name, compared without
// case; an empty text when the name is not one of them.
QString ColourNameToCss(const QString& name);

// Replaces every class-library colour name given as the value of a "color" or
// "bgcolor" attribute by its CSS colour; unknown names stay as they are.
QString MapColourNames(const QString& html);
