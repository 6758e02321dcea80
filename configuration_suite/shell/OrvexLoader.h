#pragma once
// Creates the control from its class registration: the library named by
// HKEY_CLASSES_ROOT "CLSID\{class id}\InprocServer32" is loaded and its
// factory hands out IOrvexX. The reference is released when the last copy of
// the pointer goes; the library stays loaded for the rest of the run.
#include <QString>
#include <memory>

#include "activex/IOrvexX.h"

// The control, or the null control (every call fails) when a step fails; the
// reason is logged.
std::shared_ptr<IOrvexX> LoadOrvexControl();

// The null control of TNullOrvexX, shared.
std::shared_ptr<IOrvexX> NullOrvexControl();

// The text of a failed call: the control's error object when it left one for
// this thread, else the result code; once the control could not be loaded,
// its failures say that the control library is not registered or cannot be
// loaded.
QString ControlErrorText(HRESULT result);

// "{F7C78FAC-DFF0-4710-B082-2071C7FA664A}"
QString GuidToString(const GUID& guid);
