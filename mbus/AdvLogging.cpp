/*
 * Implements a debug log whose settings come from a registry key; the key is created with defaults
 * when absent. A file is opened only when "Debug" is 1. Each public member takes the one mutex,
 * and the private helpers run with it already held. Log stamps each line with the time and
 * category and wraps it in a coloured FONT tag in HTML mode. WriteToFile then adds the line to the
 * batch buffer while a batch is open, and writes it directly otherwise. Stop and the destructor
 * flush any pending batch and close the file.
 */
#include "mbus/AdvLogging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "mbus/ConversionTools.h"

namespace {

const std::string kLineEnd = "\r\n";

// A string value; missing reads as empty, another type is an error.
std::string readStringValue(const platform::Registry& registry, const std::string& name) {
    std::string value;
    switch (registry.readString(name, value)) {
        case platform::RegistryRead::Ok: return value;
        case platform::RegistryRead::Missing: return {};
        case platform::RegistryRead::WrongType: break;
    }
    // A value of another type makes Init throw; the lock guard still releases the mutex.
    throw std::runtime_error("Invalid data type for '" + name + "'");
}

// True when the integer value is 1; `otherwise` when missing or of another type.
bool readFlag(const platform::Registry& registry, const std::string& name, bool otherwise) {
    int32_t value = 0;
    if (registry.readInteger(name, value) != platform::RegistryRead::Ok) return otherwise;
    // Any integer other than 1, such as 2, reads as false.
    return value == 1;
}

}  // namespace

TAdvLogging::~TAdvLogging() {
    Stop();
}

bool TAdvLogging::Init(platform::RegistryRoot root, const std::string& keyPath,
                       const std::string& folder, const std::string& fileName) {
    std::lock_guard lock(mutex_);
    // A later Init after a start changes nothing, not even the folder or file name passed.
    if (_Started) return true;
    platform::Registry registry(root);
    if (!registry.openKey(keyPath, false)) {
        // A freshly created key holds Debug 0, so this Init ends at the early true return without
        // a file.
        if (!CreateDefaultKey(root, keyPath)) return false;
        if (!registry.openKey(keyPath, false)) return false;
    }
    _OutputDirectory = folder.empty() ? readStringValue(registry, "OutputDirectory") : folder;
    _Filename = fileName.empty() ? readStringValue(registry, "Filename") : fileName;
    _AutomaticHorodate = readFlag(registry, "AutomaticHorodate", true);
    _Debug = readFlag(registry, "Debug", false);
    registry.closeKey();
    // With Debug off Init still succeeds, but the log stays stopped and every Log call returns at
    // once.
    if (!_Debug) return true;
    if (!OpenLogFile()) return false;
    _Started = true;
    return true;
}

void TAdvLogging::Log(const std::string& category, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!_Started) return;
    const std::string line =
        FormatDateTime("hh.nn.ss.zzz", CurrentDateTime()) + " - " + category + " - " + text;
    if (_HtmlOutput)
        WriteToFile("<FONT COLOR=#" + GetCategoryColor(category) + ">" + line + "</FONT><BR>" + kLineEnd);
    else
        WriteToFile(line + kLineEnd);
}

void TAdvLogging::LogValue(const std::string& category, const std::string& name,
                           const std::string& value) {
    Log(category, name + " = " + value);
}

void TAdvLogging::LogInt(const std::string& category, const std::string& name, int64_t value) {
    // The value is wrapped in angle marks: name "n" and value 5 give "n = >5<".
    Log(category, name + " = >" + std::to_string(value) + "<");
}

void TAdvLogging::Stop() {
    std::lock_guard lock(mutex_);
    if (!_Started) return;
    CloseLogFile();
    _Started = false;
}

void TAdvLogging::SetHtmlOutput(bool html) {
    std::lock_guard lock(mutex_);
    _HtmlOutput = html;
}

bool TAdvLogging::HtmlOutput() const {
    std::lock_guard lock(mutex_);
    return _HtmlOutput;
}

bool TAdvLogging::Started() const {
    std::lock_guard lock(mutex_);
    return _Started;
}

std::string TAdvLogging::GetCategoryColor(const std::string& category) {
    // Any category not listed here, such as Processing or SendReceive, is written in black.
    if (category == LogCategory::Functions) return "0000FF";
    if (category == "ConsDest") return "00FF00";
    if (category == LogCategory::Warnings) return "ff8420";
    if (category == LogCategory::Errors) return "FF0000";
    return "000000";
}

bool TAdvLogging::CreateDefaultKey(platform::RegistryRoot root, const std::string& keyPath) {
    platform::Registry registry(root);
    if (!registry.openKey(keyPath, true)) return false;
    const bool written = registry.writeString("OutputDirectory", GetTempDirectory()) &&
                         registry.writeString("Filename", "log") &&
                         registry.writeInteger("AutomaticHorodate", 1) &&
                         registry.writeInteger("Debug", 0);
    registry.closeKey();
    return written;
}

bool TAdvLogging::OpenLogFile() {
    if (!_OutputDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(_OutputDirectory, error);
        if (error) return false;
    }
    std::string path = _OutputDirectory + _Filename;
    // The name is the folder prefix, the file name, "@" and a yyyy-mm-dd_hh.nn.ss stamp, then
    // ".log" or ".htm". Without the stamp, each start appends to the same file because it opens
    // with O_APPEND.
    if (_AutomaticHorodate) path += "@" + FormatDateTime("yyyy-mm-dd_hh.nn.ss", CurrentDateTime());
    path += _HtmlOutput ? ".htm" : ".log";
    _LogFile = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_LogFile < 0) return false;
    std::string start;
    if (_HtmlOutput) start += "<HTML><BODY><FONT FACE=Arial>" + kLineEnd;
    start += "Recording started on " + DateTimeToStr(CurrentDateTime()) + kLineEnd + kLineEnd;
    if (_HtmlOutput) start += "<BR><BR>" + kLineEnd;
    WriteToFile(start);
    return true;
}

bool TAdvLogging::CloseLogFile() {
    if (_LogFile < 0) return true;
    // A batch still open goes out before the file closes.
    _BatchDepth = 0;
    std::string batch;
    batch.swap(_Batch);
    if (!batch.empty()) WriteToFile(batch);
    std::string end = kLineEnd + "<BR><BR>Recording ended on " + DateTimeToStr(CurrentDateTime()) +
                      kLineEnd + kLineEnd;
    if (_HtmlOutput) end += "</BODY></HTML>";
    WriteToFile(end);
    ::close(_LogFile);
    _LogFile = -1;
    return true;
}

void TAdvLogging::BeginBatch() {
    std::lock_guard lock(mutex_);
    ++_BatchDepth;
}

void TAdvLogging::EndBatch() {
    std::lock_guard lock(mutex_);
    // An EndBatch without a matching BeginBatch is ignored. Inner EndBatch calls only count down,
    // and the buffer is written when the outermost one ends.
    if (_BatchDepth == 0 || --_BatchDepth > 0) return;
    std::string batch;
    batch.swap(_Batch);
    if (!batch.empty()) WriteToFile(batch);
}

TAdvLogBatch::TAdvLogBatch(TAdvLogging* logger) : logger_(logger) {
    if (logger_ != nullptr) logger_->BeginBatch();
}

TAdvLogBatch::~TAdvLogBatch() {
    if (logger_ != nullptr) logger_->EndBatch();
}

void TAdvLogging::WriteToFile(const std::string& text) {
    if (_LogFile < 0) return;
    if (_BatchDepth > 0) {
        _Batch += text;
        return;
    }
    // One write per call; a short or failed write is dropped.
    while (::write(_LogFile, text.data(), text.size()) < 0 && errno == EINTR) {
    }
}

void Log(TAdvLogging* logger, const std::string& category, const std::string& text) {
    if (logger != nullptr) logger->Log(category, text);
}

void LogValue(TAdvLogging* logger, const std::string& category, const std::string& name,
              const std::string& value) {
    if (logger != nullptr) logger->LogValue(category, name, value);
}

void LogInt(TAdvLogging* logger, const std::string& category, const std::string& name,
            int64_t value) {
    if (logger != nullptr) logger->LogInt(category, name, value);
}
