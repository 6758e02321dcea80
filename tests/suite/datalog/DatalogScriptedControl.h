/*
 * Scripts the control's data-log download members for tests and wires them into an application
 * object. Download, SetConfig and AbortDownload append one line each to DatalogCalls.
 * DownloadStatus hands out Statuses front first and calls OnStatus with each one. GetRecordValue
 * reads Records. TDatalogSuite builds TApplicationVariables with a factory that hands out this
 * Control, writes script values under the control's mutex, and filters the recording UI's events
 * into messages. kErrorBox and kInfoBox are the message texts recorded for an error and an
 * information box, with %1 the message.
 */
#pragma once
// The scripted control with the data-log download members: the download's
// statuses in turn (the last one stays), the records' values, and the calls
// made to those members.
#include <QStringList>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/common/ScriptedOrvexX.h"

class TDatalogScriptedControl : public TScriptedOrvexX {
public:
    // Records the range asked for, e.g. "DATALOG_Download 0 1007", and reports a start only while
    // Started is true.
    HRESULT DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) override {
        DatalogCalls.append(QStringLiteral("DATALOG_Download %1 %2").arg(From).arg(To));
        *Result = Started ? 1 : 0;
        return S_OK;
    }
    // Pops only while more than one status is queued, so the last status is repeated on every
    // later poll; an empty queue gives 1923. OnStatus sees each returned status, so a test can
    // change the script in the middle of a download.
    HRESULT DATALOG_DownloadStatus(int32_t* Result) override {
        *Result = Statuses.empty() ? 1923 : Statuses.front();
        if (Statuses.size() > 1) Statuses.pop_front();
        if (OnStatus) OnStatus(*Result);
        return S_OK;
    }
    HRESULT DATALOG_SetConfig(int32_t Config) override {
        DatalogCalls.append(QStringLiteral("DATALOG_SetConfig %1").arg(Config));
        return S_OK;
    }
    // RecordIndex counts from 0 into Records, while ValueIndex counts from 1, so value 7 is array
    // slot 6. Any index outside the records or outside 1 to 7 gives I4(0); for example, record 2
    // of a two-record script gives I4(0).
    HRESULT DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) override {
        const bool held = RecordIndex >= 0 && RecordIndex < static_cast<int32_t>(Records.size()) && ValueIndex >= 1 &&
                          ValueIndex <= 7;
        *Result = held ? Records[static_cast<size_t>(RecordIndex)][static_cast<size_t>(ValueIndex - 1)]
                       : VARIANT::I4(0);
        return S_OK;
    }
    HRESULT DATALOG_AbortDownload() override {
        DatalogCalls.append(QStringLiteral("DATALOG_AbortDownload"));
        return S_OK;
    }

    bool Started = true;
    // Status values returned one per poll; see DATALOG_DownloadStatus for the last one staying.
    std::deque<int32_t> Statuses;
    // Optional hook; when empty, polling only returns statuses.
    std::function<void(int32_t)> OnStatus;
    // Values 1 to 7 of each record.
    std::vector<std::array<VARIANT, 7>> Records;
    // Lines in call order, as "DATALOG_SetConfig <config>" and the like, for tests to compare.
    QStringList DatalogCalls;
};

// An application object over the data-log control and a recording main-window side.
struct TDatalogSuite {
    TDatalogSuite() {
        // The empty deleter means dropping the shared pointer never deletes Control, which is a
        // member of this object and is destroyed with it.
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr, [this] {
            return std::shared_ptr<IOrvexX>(&Control, [](IOrvexX*) {});
        });
        Variables->SetShellUi(&Ui);
    }
    // Drops the application object first, before Control and Ui, which it points at.
    ~TDatalogSuite() { Variables.reset(); }
    void Set(const char* variable, const VARIANT& value) {
        // Script values are read under the control's mutex, so writes take the same lock.
        std::lock_guard lock(Control.Mutex());
        Control.Script().Values[QString::fromLatin1(variable)] = value;
    }
    // Keeps only "Message " events and cuts that 8-character prefix, leaving texts such as
    // kErrorBox.arg(...).
    QStringList Messages() const {
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event.mid(8));
        return messages;
    }

    TDatalogScriptedControl Control;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
};

// Recorded error-box text; %1 is the message.
inline const QString kErrorBox = QStringLiteral("Error|<FONT color=\"clRed\"><B>%1</B></FONT>");
inline const QString kInfoBox = QStringLiteral("Information|<FONT color=\"clGreen\">%1</FONT>");
