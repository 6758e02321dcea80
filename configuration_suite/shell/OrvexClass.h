#pragma once
// The suite's client of the control, with the code-to-text functions and the
// frame names.
#include <QString>
#include <QStringList>

#include "activex/OrvexTypes.h"

// Bit/s of a TBaudrate code; 0 for any other code.
int BaudrateToSpeed(int baudrate);
QString ProductTypeToString(int productType);
QString ProductStateToString(int productState);
QString EnergyUnitToString(int energyUnit);
// Appends the 24 frame names in frame order.
void GetDefaultFrameList(QStringList& list);
