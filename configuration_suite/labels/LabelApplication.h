#pragma once
// The label application as the suite drives it: documents opened from label
// template files, their variables filled by name and printed. Every object
// handed out belongs to the application and stays valid until CloseAll or
// Quit. GetLastError answers the result of the call before it.
#include <QString>
#include <memory>

// GetLastError codes; 0 is success and nothing else.
namespace LabelError {
constexpr int None = 0;
constexpr int FileNotReadable = 1;      // the template file (or an image it names) cannot be read
constexpr int NotATemplate = 2;         // the file is not a label template
constexpr int PrinterNotAvailable = 3;  // the named or default printer does not exist
constexpr int OutputNotWritten = 4;     // the PDF file or the print job could not be written
constexpr int NoSuchVariable = 5;       // a variable index outside 1..Count
}  // namespace LabelError

class ILabelVariable {
public:
    virtual ~ILabelVariable() = default;
    virtual QString Name() = 0;
    virtual void SetValue(const QString& text) = 0;
};

class ILabelVariables {
public:
    virtual ~ILabelVariables() = default;
    virtual int Count() = 0;
    // 1-based; nullptr outside 1..Count.
    virtual ILabelVariable* Item(int index) = 0;
};

class ILabelDocument {
public:
    virtual ~ILabelDocument() = default;
    virtual ILabelVariables* Variables() = 0;
    virtual void PrintDocument(int quantity) = 0;
};

class ILabelDocuments {
public:
    virtual ~ILabelDocuments() = default;
    // nullptr when the file cannot be opened (GetLastError tells why).
    virtual ILabelDocument* Open(const QString& path, short readOnly) = 0;
    virtual void CloseAll(short save) = 0;
};

class ILabelApplication {
public:
    virtual ~ILabelApplication() = default;
    virtual ILabelDocuments* Documents() = 0;
    virtual int GetLastError() = 0;
    virtual void Quit() = 0;
};

// The suite's label application (Qt printing) for templates in the ".lab"
// format (see LabelTemplate.h).
std::unique_ptr<ILabelApplication> CreateLabelApplication();

// Where printed labels go, the registry value "Output" under
// HKEY_CURRENT_USER\Software\Belvion\OvisConfigurationSuite\Labels: an
// absolute path names a PDF folder (one file per copy, "<template>_<n>.pdf"),
// any other text a printer (CUPS queue); empty, the template's printer or else
// the default printer. Read at each PrintDocument.
QString LabelOutput();
bool SetLabelOutput(const QString& output);
