#pragma once
// The suite's debug log switched on into a temporary folder for the life of
// the object; the logger in place before comes back afterwards.
#include <QStringList>
#include <memory>
#include <string>

#include "tests/common/TempFolder.h"

class TAdvLogging;

class TCapturedLog {
public:
    TCapturedLog();
    ~TCapturedLog();
    TCapturedLog(const TCapturedLog&) = delete;
    TCapturedLog& operator=(const TCapturedLog&) = delete;

    // "Category - text" of every line so far, without the time.
    QStringList Lines() const;
    // The lines that hold the text, joined by line feeds.
    std::string Text(const QString& holding) const;

private:
    ovtest::TempFolder folder_;
    std::unique_ptr<TAdvLogging> logger_;
    TAdvLogging* previous_;
};
