/*
 * The control factory wraps the member Control in a shared_ptr whose deleter does nothing, so the
 * suite object keeps ownership of Control.
 */
#include "tests/suite/common/SuiteRig.h"

TScriptedSuite::TScriptedSuite() {
    Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr, [this] {
        return std::shared_ptr<IOrvexX>(&Control, [](IOrvexX*) {});
    });
    Variables->SetShellUi(&Ui);
}

TScriptedSuite::~TScriptedSuite() {
    Variables.reset();
}
