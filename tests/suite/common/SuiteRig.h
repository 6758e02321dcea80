#pragma once
// An application object over a scripted control stand-in and a recording
// main-window side, as the tests of workflows use it.
#include <memory>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/common/ScriptedOrvexX.h"

struct TScriptedSuite {
    TScriptedSuite();
    ~TScriptedSuite();

    TScriptedOrvexX Control;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
};
