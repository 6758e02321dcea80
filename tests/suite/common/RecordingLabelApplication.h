#pragma once
// A label application for tests: documents are declared by path with their
// variable names; values set and copies printed are recorded. A path never
// declared fails to open with OpenError.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "configuration_suite/labels/LabelApplication.h"

class RecordingLabelApplication : public ILabelApplication, private ILabelDocuments {
public:
    static constexpr int OpenError = 1;

    struct Variable : ILabelVariable {
        QString name;
        QString value;
        bool set = false;
        // SetValue raises std::runtime_error instead of storing.
        bool failing = false;
        QString Name() override { return name; }
        void SetValue(const QString& text) override;
    };
    struct Document : ILabelDocument, ILabelVariables {
        QString path;
        std::vector<std::unique_ptr<Variable>> variables;
        int printed = 0;
        int printError = 0;
        RecordingLabelApplication* owner = nullptr;
        ILabelVariables* Variables() override { return this; }
        void PrintDocument(int quantity) override;
        int Count() override { return static_cast<int>(variables.size()); }
        ILabelVariable* Item(int index) override;
        // The value set for name; empty when none was set.
        QString Value(const QString& name) const;
    };

    // A template file the application can open; printError is what
    // GetLastError answers after its PrintDocument.
    Document& Declare(const QString& path, const QStringList& variableNames, int printError = 0);

    ILabelDocuments* Documents() override { return this; }
    int GetLastError() override { return lastError_; }
    void Quit() override { ++quits; }

    std::map<QString, std::unique_ptr<Document>> documents;
    QStringList opened;        // every Open, in order
    int closeAlls = 0;
    int quits = 0;

private:
    ILabelDocument* Open(const QString& path, short readOnly) override;
    void CloseAll(short save) override { ++closeAlls; (void)save; }
    int lastError_ = 0;
};
