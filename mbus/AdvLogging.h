#pragma once
// Debug log in text or HTML, switched on by the value "Debug" of a registry
// key. One lock serialises every call; each line goes out in one write.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Registry.h"

// Categories of the log lines.
namespace LogCategory {
inline const std::string Functions = "Functions";
inline const std::string COMFunctions = "COMFunctions";
inline const std::string Processing = "Processing";
inline const std::string SendReceive = "SendReceive";
inline const std::string Zentrale = "Zentrale";
inline const std::string Tapi = "TAPI";
inline const std::string Warnings = "Warnings";
inline const std::string Errors = "Errors";
}  // namespace LogCategory

class TAdvLogging {
public:
    TAdvLogging() = default;
    ~TAdvLogging();
    TAdvLogging(const TAdvLogging&) = delete;
    TAdvLogging& operator=(const TAdvLogging&) = delete;

    // Reads (or creates with defaults) the settings under root\keyPath and
    // opens the file when "Debug" is 1. A non-empty folder or fileName
    // replaces the registry's. The folder is a prefix and ends with "/".
    bool Init(platform::RegistryRoot root, const std::string& keyPath,
              const std::string& folder, const std::string& fileName);
    void Log(const std::string& category, const std::string& text);
    void LogValue(const std::string& category, const std::string& name, const std::string& value);
    void LogInt(const std::string& category, const std::string& name, int64_t value);
    void Stop();
    // Lines logged from BeginBatch to the matching EndBatch (counted, any
    // thread) go out together in one write at the end: many short lines cost
    // one write instead of one each.
    void BeginBatch();
    void EndBatch();

    // HTML instead of text; takes effect at the next Init that opens the file.
    void SetHtmlOutput(bool html);
    bool HtmlOutput() const;
    bool Started() const;

    // The colour of a category's HTML lines (six hexadecimal digits).
    static std::string GetCategoryColor(const std::string& category);

private:
    bool CreateDefaultKey(platform::RegistryRoot root, const std::string& keyPath);
    bool OpenLogFile();
    bool CloseLogFile();
    void WriteToFile(const std::string& text);

    mutable std::mutex mutex_;
    std::string _Filename;
    std::string _OutputDirectory;
    bool _AutomaticHorodate = false;
    bool _Debug = false;
    bool _HtmlOutput = false;
    bool _Started = false;
    int _LogFile = -1;  // file descriptor, -1 without a file
    int _BatchDepth = 0;
    std::string _Batch;
};

// A batch of the logger's lines for the life of the object; a null logger: none.
class TAdvLogBatch {
public:
    explicit TAdvLogBatch(TAdvLogging* logger);
    ~TAdvLogBatch();
    TAdvLogBatch(const TAdvLogBatch&) = delete;
    TAdvLogBatch& operator=(const TAdvLogBatch&) = delete;

private:
    TAdvLogging* const logger_;
};

// Logging through a pointer that may be null: nothing happens then.
void Log(TAdvLogging* logger, const std::string& category, const std::string& text);
void LogValue(TAdvLogging* logger, const std::string& category, const std::string& name,
              const std::string& value);
void LogInt(TAdvLogging* logger, const std::string& category, const std::string& name,
            int64_t value);
