/*
 * Runs the clock dialog: it reads the product's RAM clock through the control to prefill the
 * dialog, then on OK sends the new value with MBUS_SetDateTime under the wait form and reports the
 * outcome.
 */
#include "configuration_suite/shell/SetDateTimeService.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/FSetDateTime.h"
#include "configuration_suite/shell/StringTable.h"

SetDateTimeService::SetDateTimeService(TApplicationVariables* variables) : Variables(variables) {}

void SetDateTimeService::Execute(bool withShade) {
    Log(AdvLog, LogCategory::Functions, "SetDateTimeService::Execute");
    if (withShade) Variables->SetShade(true);
    {
        TFSetDateTime dialog(Variables->Owner);
        VARIANT clock;
        if (FAILED(Variables->GetActiveX()->ReadVariable(MEM_RAM, ToBstr(QStringLiteral("Variable")),
                                                          ToBstr(QStringLiteral("Calendar_DateAndTime")), &clock)))
            Log(AdvLog, LogCategory::Errors, "SetDateTimeService: ReadVariable failed");
        // A value that is not a VT_DATE, as after a failed read, gives the dialog 0.
        dialog.SetProductTime(clock.vt == VT_DATE ? clock.dblVal : 0);
        if (dialog.exec() == QDialog::Accepted) {
            const TDateTime value = dialog.NewDateTime();
            Variables->ShowWait(LoadStr(14005), QString::fromStdString(DateTimeToStr(value)));
            VARIANT_BOOL done = 0;
            // Success needs both a succeeded call and a non-zero done flag.
            const bool set = SUCCEEDED(Variables->GetActiveX()->MBUS_SetDateTime(value, &done)) && done != 0;
            Variables->HideWait();
            if (set)
                Variables->InfoMessage(LoadStr(14001));
            else
                Variables->ErrorMessage(LoadStr(14002));
        }
    }
    if (withShade) Variables->SetShade(false);
}
