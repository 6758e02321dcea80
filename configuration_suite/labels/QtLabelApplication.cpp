/*
 * Implements the label application over LabelTemplate. Open loads a template and keeps a document
 * for it, whose variables start with the template's default texts. PrintDocument gathers the
 * variables' values in template order and hands them to PrintLabel. The application, its documents
 * and their variables all share one last-error integer by reference, so each call sets what
 * GetLastError answers next. Documents stay in the application's list until CloseAll or Quit
 * clears it, which destroys their variables too.
 */
#include "configuration_suite/labels/QtLabelApplication.h"

#include <QFileInfo>

#include "configuration_suite/labels/LabelOutput.h"
#include "configuration_suite/labels/LabelTemplate.h"

namespace {

class QtLabelVariable : public ILabelVariable {
public:
    QtLabelVariable(int& lastError, QString name, QString value)
        : lastError_(lastError), name_(std::move(name)), value_(std::move(value)) {}

    QString Name() override {
        lastError_ = LabelError::None;
        return name_;
    }
    void SetValue(const QString& text) override {
        value_ = text;
        lastError_ = LabelError::None;
    }
    const QString& Value() const { return value_; }

private:
    // This refers to the application's error field; the application owns the documents and each
    // document owns its variables.
    int& lastError_;
    const QString name_;
    QString value_;
};

}  // namespace

class QtLabelDocument : public ILabelDocument, private ILabelVariables {
public:
    QtLabelDocument(int& lastError, LabelTemplate label, QString name)
        : lastError_(lastError), label_(std::move(label)), name_(std::move(name)) {
        for (const LabelTemplate::Variable& variable : label_.Variables())
            variables_.push_back(std::make_unique<QtLabelVariable>(lastError, variable.name, variable.defaultText));
    }

    ILabelVariables* Variables() override {
        lastError_ = LabelError::None;
        return this;
    }
    void PrintDocument(int quantity) override {
        QStringList values;
        // Values follow the template's variable order, so values[i] goes to the template's
        // variable i.
        for (const auto& variable : variables_) values << variable->Value();
        lastError_ = PrintLabel(label_, values, name_, quantity);
    }

private:
    int Count() override {
        lastError_ = LabelError::None;
        return static_cast<int>(variables_.size());
    }
    ILabelVariable* Item(int index) override {
        if (index < 1 || index > static_cast<int>(variables_.size())) {
            lastError_ = LabelError::NoSuchVariable;
            return nullptr;
        }
        lastError_ = LabelError::None;
        // The interface counts from 1, so index 1 is element 0.
        return variables_[static_cast<size_t>(index - 1)].get();
    }

    int& lastError_;
    const LabelTemplate label_;
    const QString name_;
    std::vector<std::unique_ptr<QtLabelVariable>> variables_;
};

QtLabelApplication::QtLabelApplication() = default;
QtLabelApplication::~QtLabelApplication() = default;

ILabelDocuments* QtLabelApplication::Documents() {
    lastError_ = LabelError::None;
    return this;
}

void QtLabelApplication::Quit() {
    documents_.clear();
    lastError_ = LabelError::None;
}

ILabelDocument* QtLabelApplication::Open(const QString& path, short /*readOnly: templates are never written*/) {
    // Load sets lastError_ itself: None on success, or the failure's code.
    std::optional<LabelTemplate> label = LabelTemplate::Load(path, lastError_);
    if (!label) return nullptr;
    documents_.push_back(
        std::make_unique<QtLabelDocument>(lastError_, std::move(*label), QFileInfo(path).completeBaseName()));
    return documents_.back().get();
}

void QtLabelApplication::CloseAll(short /*save: templates are never written*/) {
    documents_.clear();
    lastError_ = LabelError::None;
}

std::unique_ptr<ILabelApplication> CreateLabelApplication() {
    return std::make_unique<QtLabelApplication>();
}
