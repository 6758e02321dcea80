#include "configuration_suite/shell/OrvexClass.h"

#include "configuration_suite/shell/StringTable.h"

int BaudrateToSpeed(int baudrate) {
    switch (baudrate) {
        case BAUDRATE_9600: return 9600;
        case BAUDRATE_2400: return 2400;
        case BAUDRATE_1200: return 1200;
        case BAUDRATE_300: return 300;
        case BAUDRATE_19200: return 19200;
        default: return 0;
    }
}

QString ProductTypeToString(int productType) {
    switch (productType) {
        case PRODUCTTYPE_COMPACT_REMOVABLE: return LoadStr(1088);
        case PRODUCTTYPE_STANDARD: return LoadStr(1089);
        case PRODUCTTYPE_ADVANCED: return LoadStr(1090);
        case PRODUCTTYPE_FLOWMETER: return QStringLiteral("FlowMeter");
        case PRODUCTTYPE_INTERFACE: return LoadStr(1091);
        case PRODUCTTYPE_WATERMETER: return LoadStr(1092);
        case PRODUCTTYPE_KT310: return LoadStr(1213);
        default: return QStringLiteral("error");
    }
}

QString ProductStateToString(int productState) {
    switch (productState) {
        case 0: return LoadStr(1096);   // idle
        case 1: return LoadStr(1097);   // N-Pro
        case 2: return LoadStr(1098);   // production
        case 3: return LoadStr(1099);   // normal
        case 4: return LoadStr(1100);   // low battery
        case 82: return LoadStr(1101);  // test mode unlocked
        case 83: return LoadStr(1102);  // test mode locked
        case 98: return LoadStr(1103);  // PTB mode unlocked
        case 99: return LoadStr(1104);  // PTB mode locked
        default: return QStringLiteral("error");
    }
}

QString EnergyUnitToString(int energyUnit) {
    switch (energyUnit) {
        case ENGDISPLAY_KWH: return QStringLiteral("kWh");
        case ENGDISPLAY_MWH: return QStringLiteral("MWh");
        case ENGDISPLAY_GJ: return QStringLiteral("GJ");
        default: return QStringLiteral("error");
    }
}

void GetDefaultFrameList(QStringList& list) {
    for (int n = 1050; n <= 1068; ++n) list.append(LoadStr(n));
    list.append(LoadStr(1211));
    for (int n = 1069; n <= 1072; ++n) list.append(LoadStr(n));
}
