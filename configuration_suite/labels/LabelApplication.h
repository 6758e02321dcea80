#pragma once
// The label application as the suite drives it: documents opened from label
// template files, their variables filled by name and printed. Every object
// handed out belongs to the application and stays valid until CloseAll or
// Quit. GetLastError answers the result of the call before it.
#include <QString>
#include <memory>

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

// The suite's label application (Qt printing); its output is a printer name
// or a PDF folder, from the user's settings.
std::unique_ptr<ILabelApplication> CreateLabelApplication();
