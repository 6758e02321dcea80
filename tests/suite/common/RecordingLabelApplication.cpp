/*
 * Implements a scripted label application. Declare registers a document by path with named
 * variables and a print error code, and Open records every path asked for and looks it up.
 * Documents count printed labels and variables keep their set values, while the owner's lastError_
 * reflects the latest Open or print.
 */
#include "tests/suite/common/RecordingLabelApplication.h"

#include <stdexcept>

void RecordingLabelApplication::Variable::SetValue(const QString& text) {
    // A failing variable throws before storing anything, so it keeps its earlier value and set
    // flag.
    if (failing) throw std::runtime_error("the label variable " + name.toStdString() + " refuses its value");
    value = text;
    set = true;
}

void RecordingLabelApplication::Document::PrintDocument(int quantity) {
    // A nonzero printError counts nothing, but lastError_ is updated on every print, including
    // resetting it to 0.
    if (printError == 0) printed += quantity;
    owner->lastError_ = printError;
}

ILabelVariable* RecordingLabelApplication::Document::Item(int index) {
    // Indexes are 1-based: index 1 is variables[0], and 0 or anything above Count() gives nullptr.
    if (index < 1 || index > Count()) return nullptr;
    return variables[static_cast<size_t>(index - 1)].get();
}

QString RecordingLabelApplication::Document::Value(const QString& name) const {
    for (const auto& variable : variables)
        if (variable->name == name && variable->set) return variable->value;
    return {};
}

RecordingLabelApplication::Document& RecordingLabelApplication::Declare(const QString& path,
                                                                        const QStringList& variableNames,
                                                                        int printError) {
    auto document = std::make_unique<Document>();
    document->path = path;
    document->printError = printError;
    document->owner = this;
    for (const QString& name : variableNames) {
        auto variable = std::make_unique<Variable>();
        variable->name = name;
        document->variables.push_back(std::move(variable));
    }
    Document& result = *document;
    // Declaring a path again replaces and destroys the earlier document of that path.
    documents[path] = std::move(document);
    return result;
}

ILabelDocument* RecordingLabelApplication::Open(const QString& path, short /*readOnly*/) {
    opened << path;
    const auto found = documents.find(path);
    // An unknown path sets OpenError and returns nullptr, and a known path resets lastError_ to 0.
    lastError_ = found == documents.end() ? OpenError : 0;
    return found == documents.end() ? nullptr : found->second.get();
}
