/*
 * Points the global AdvLog at a fresh logger that writes captured.log in a temporary folder, after
 * storing its settings under a registry key. The destructor restores the previous logger. Lines
 * reads the file back whole on each call, so it sees everything logged so far.
 */
#include "tests/suite/common/CapturedLog.h"

#include <fstream>
#include <sstream>

#include "configuration_suite/shell/AdvLog.h"
#include "platform/Registry.h"

namespace {
const char* const kKey = "Software\\Belvion\\CapturedLog";
}

TCapturedLog::TCapturedLog() : folder_("ovis-log-"), logger_(std::make_unique<TAdvLogging>()), previous_(AdvLog) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // The values are written before Init so the logger reads them from that key.
    if (registry.openKey(kKey, true)) {
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
    }
    logger_->Init(platform::RegistryRoot::CurrentUser, kKey, folder_.slashed(), "captured");
    AdvLog = logger_.get();
}

TCapturedLog::~TCapturedLog() {
    // AdvLog points back to the earlier logger before this one stops.
    AdvLog = previous_;
    logger_->Stop();
}

QStringList TCapturedLog::Lines() const {
    std::ifstream file(folder_ / "captured.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    QStringList lines;
    // Lines are split on CRLF, and everything up to the first " - " is dropped. For example,
    // "<time> - Errors - x" becomes "Errors - x", while a line without " - " is kept whole.
    for (QString line : QString::fromStdString(text.str()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype time = line.indexOf(QStringLiteral(" - "));
        lines << (time < 0 ? line : line.mid(time + 3));
    }
    return lines;
}

std::string TCapturedLog::Text(const QString& holding) const {
    // Matches by substring and is case-sensitive. No match gives an empty string.
    return Lines().filter(holding).join(QLatin1Char('\n')).toStdString();
}
