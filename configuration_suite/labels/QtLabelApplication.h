#pragma once
// The suite's label application: ".lab" templates (LabelTemplate.h) printed
// with Qt to the output of LabelOutput(). Every call sets what GetLastError
// answers next.
#include <memory>
#include <vector>

#include "configuration_suite/labels/LabelApplication.h"

class QtLabelDocument;

class QtLabelApplication : public ILabelApplication, private ILabelDocuments {
public:
    QtLabelApplication();
    ~QtLabelApplication() override;

    ILabelDocuments* Documents() override;
    int GetLastError() override { return lastError_; }
    // Closes every document; the application stays usable.
    void Quit() override;

    int OpenDocumentCount() const { return static_cast<int>(documents_.size()); }

private:
    ILabelDocument* Open(const QString& path, short readOnly) override;
    void CloseAll(short save) override;

    int lastError_ = 0;
    std::vector<std::unique_ptr<QtLabelDocument>> documents_;
};
