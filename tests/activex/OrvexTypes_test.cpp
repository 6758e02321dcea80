// Every constant of the type-library enumerations against its published value.
#include "activex/OrvexTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// One row after the enum type has been dropped: the constant's spelling, its actual value
// converted to int32_t and the value the table expects. Rows of every enumeration share this type,
// so each test walks them all with one loop.
struct Constant {
    // Points at the string literal made by C(), so it lives for the whole program.
    const char* name;
    int32_t value;
    // The literal written beside the constant in the table; EveryConstantHasItsValue compares it
    // with value, so a constant redefined in the header fails there.
    int32_t expected;
};

// All rows of one enumeration, together with a fact about its type that only the template could
// see; built by enumeration<E>() and kept in the static table of allEnumerations().
struct Enumeration {
    const char* name;
    // True only when the underlying type is exactly int32_t; a wider, narrower or unsigned
    // underlying type sets it false, and the first test then fails for that enumeration, because
    // the cast to int32_t in enumeration() could otherwise change a value that does not fit.
    bool isInt32;
    // Kept in the order written, which no test depends on.
    std::vector<Constant> constants;
};

// Builds one enumeration's rows; an item only compiles when its constant is of
// type E, so every constant is also checked to belong to its enumeration.
template <typename E>
struct Item {
    // The stringized constant from C(); it is only copied into Constant::name, where traces and
    // the name count use it.
    const char* name;
    // A plain number here does not compile either, since an int does not convert implicitly to an
    // enumeration, so every row must name a real constant.
    E value;
    // Stays a plain int32_t so it can hold any number, including one the constant should have but
    // does not.
    int32_t expected;
};

// Turns one braced list of Items into an Enumeration. E is given explicitly, as in
// enumeration<TLockState>(...), because a braced list cannot deduce it, and that explicit E fixes
// the type every item must match.
template <typename E>
Enumeration enumeration(const char* name, std::initializer_list<Item<E>> items)
{
    // underlying_type_t only compiles for an enumeration type, and is_same_v is settled at compile
    // time, so isInt32 is a constant stored per row set.
    Enumeration result{name, std::is_same_v<std::underlying_type_t<E>, int32_t>, {}};
    // Each item becomes a Constant in list order, and the static_cast is where the enum type is
    // erased; for example C(LOCKED, 0) gives {"LOCKED", 0, 0} when LOCKED equals 0.
    for (const Item<E>& item : items)
        result.constants.push_back({item.name, static_cast<int32_t>(item.value), item.expected});
    return result;
}

// Writes one Item from a constant's name: #constant stringizes it, so C(CONNECT_OK, 0) expands to
// {"CONNECT_OK", CONNECT_OK, 0}. The bare identifier is also the value, so each constant must be
// visible unqualified here.
#define C(constant, expected) {#constant, constant, expected}

// Returns the one table that all three tests read; it is a function-local static, built on the
// first call and kept until the program ends, so later calls return the same reference without
// rebuilding it.
const std::vector<Enumeration>& allEnumerations()
{
    // One enumeration<E>() call per enumeration. The name string is typed apart from the template
    // argument and no test compares the two, so it only labels traces and feeds the name count.
    // Rows need not be sorted by value: TProductType lists PRODUCTTYPE_RFBOARD (9) after the rows
    // valued 19 to 22, and TOptionType puts OPTIONTYPE_NO_OPTION (0) in the middle.
    static const std::vector<Enumeration> table = {
        enumeration<TConnectStatus>("TConnectStatus", {
            C(CONNECT_OK, 0),
            C(CONNECT_TIME_PARAM_ERROR, 1),
            C(CONNECT_NO_ANSWER, 2),
            C(CONNECT_MAP_ERROR, 3),
            C(CONNECT_PARAM_FILE_ERROR, 4),
            C(CONNECT_PRIMARYADDRESS_PARAM_ERROR, 5),
            C(CONNECT_NO_CONNECTION_AVAILABLE, 6),
        }),
        enumeration<TProductType>("TProductType", {
            C(PRODUCTTYPE_COMPACT_REMOVABLE, 0),
            C(PRODUCTTYPE_STANDARD, 1),
            C(PRODUCTTYPE_ADVANCED, 2),
            C(PRODUCTTYPE_FLOWMETER, 3),
            C(PRODUCTTYPE_INTERFACE, 4),
            C(PRODUCTTYPE_WATERMETER, 5),
            C(PRODUCTTYPE_KT310, 6),
            C(PRODUCTTYPE_BENCH, 7),
            C(PRODUCTTYPE_BENCH_1, 19),
            C(PRODUCTTYPE_BENCH_2, 20),
            C(PRODUCTTYPE_BENCH_3, 21),
            C(PRODUCTTYPE_BENCH_4, 22),
            C(PRODUCTTYPE_RFBOARD, 9),
        }),
        enumeration<TLockState>("TLockState", {
            C(LOCKED, 0),
            C(UNLOCKED, 1),
        }),
        enumeration<TCoolingThreshold>("TCoolingThreshold", {
            C(COOLING_TH_20, 0),
            C(COOLING_TH_25_OR_180, 1),
        }),
        enumeration<TCorrectionType>("TCorrectionType", {
            C(CORRECTION_COLD, 0),
            C(CORRECTION_HOT, 1),
        }),
        enumeration<TCombined>("TCombined", {
            C(HEATING, 0),
            C(COMBINED, 1),
        }),
        enumeration<TEnergyDisplayUnit>("TEnergyDisplayUnit", {
            C(ENGDISPLAY_KWH, 0),
            C(ENGDISPLAY_MWH, 1),
            C(ENGDISPLAY_GJ, 2),
        }),
        enumeration<TBaudrate>("TBaudrate", {
            C(BAUDRATE_9600, 0),
            C(BAUDRATE_2400, 1),
            C(BAUDRATE_1200, 2),
            C(BAUDRATE_300, 3),
            C(BAUDRATE_19200, 4),
            C(BAUDRATE_110, 5),
        }),
        enumeration<TMemoryType>("TMemoryType", {
            C(MEM_RAM, 0),
            C(MEM_EEPROM, 1),
        }),
        enumeration<TErrorType>("TErrorType", {
            C(ERROR_INTERNAL, 0),
            C(ERROR_EXTERNAL, 1),
            C(FLOW_ERROR_INTERNAL, 2),
            C(STANDALONE_ERROR_INTERNAL, 3),
            C(FLOW_ACQ_TREAT_BITS, 4),
        }),
        enumeration<TTestAreaChecksum>("TTestAreaChecksum", {
            C(TESTCHECKSUM_OK, 0),
            C(TESTCHECKSUM_NO_CHECKSUM, 1),
            C(TESTCHECKSUM_CHECKSUM_ERROR, 2),
            C(TESTCHECKSUM_AREA_NOT_READ, 3),
            C(TESTCHECKSUM_AREA_NOT_FOUND, 4),
        }),
        enumeration<TSetVariableValue>("TSetVariableValue", {
            C(SETVALUE_OK, 0),
            C(SETVALUE_VARIABLE_NOT_FOUND, 1),
            C(SETVALUE_AREA_NOT_FOUND, 2),
            C(SETVALUE_BAD_VARIANT_TYPE, 3),
        }),
        enumeration<TWriteArea>("TWriteArea", {
            C(WRITEAREA_OK, 0),
            C(WRITEAREA_AREA_NOT_FOUND, 1),
            C(WRITEAREA_COMM_ERROR_WHEN_WRITING, 2),
            C(WRITEAREA_CHECK_ERROR, 3),
            C(WRITEAREA_VARIABLE_VALUE_UNKNOWN, 4),
            C(WRITEAREA_COMM_ERROR_WHEN_CHECKING, 5),
            C(WRITEAREA_AREA_NOT_WRITABLE, 6),
        }),
        enumeration<TWriteVariable>("TWriteVariable", {
            C(WRITEVARIABLE_OK, 0),
            C(WRITEVARIABLE_VARIABLE_NOT_FOUND, 1),
            C(WRITEVARIABLE_AREA_NOT_FOUND, 2),
            C(WRITEVARIABLE_BAD_VARIANT_TYPE, 3),
            C(WRITEVARIABLE_ERROR, 4),
            C(WRITEVARIABLE_AREA_NOT_INDIVIDUALLY_WRITABLE, 5),
        }),
        enumeration<TResetValues>("TResetValues", {
            C(RESET_FDR, 1),
            C(RESET_PEAKS, 2),
            C(RESET_ERRORLOG, 4),
            C(RESET_TIMEINALARM, 8),
            C(RESET_TARIFF, 16),
            C(RESET_BONUS, 32),
            C(RESET_DATALOGGING, 64),
        }),
        enumeration<TManufacturerCommands>("TManufacturerCommands", {
            C(MANUF_ENTER_TEST_MODE, 1),
            C(MANUF_QUIT_TEST_MODE, 2),
            C(MANUF_RESET_EPVP, 4),
            C(MANUF_START_EPVP, 8),
            C(MANUF_STOP_EPVP, 16),
            C(MANUF_TRIGGER_TEMP_ACQ, 32),
            C(MANUF_TRIGGER_VOL_ENG_COMPUTATION, 64),
            C(MANUF_TRIGGER_ENG_SIMU_COMPUTATION, 128),
            C(MANUF_RESET_ALL_INDEXES, 256),
            C(MANUF_RESTART_PRODUCT, 512),
            C(MANUF_REFRESH_DEVICESPECIFICFLASH, 1024),
            C(MANUF_TRIGGER_T0, 2048),
            C(MANUF_TRIGGER_VTRIG, 4096),
            C(MANUF_FLASH_FLOWMETER, 8192),
            C(MANUF_BACKGROUND_MODE, 16384),
        }),
        enumeration<TDefaultConfAreas>("TDefaultConfAreas", {
            C(DEFAULTCONF_DEVICESPECIFIC, 1),
            C(DEFAULTCONF_SETTABLE, 2),
            C(DEFAULTCONF_VARIABLE, 4),
            C(DEFAULTCONF_DEVICESPECIFICFLASH, 8),
            C(DEFAULTCONF_CORRECTION, 16),
            C(DEFAULTCONF_STANDALONE_DEVICESPECIFIC, 32),
            C(DEFAULTCONF_STANDALONE_CORRECTION, 64),
        }),
        enumeration<TDefaultConfEEP>("TDefaultConfEEP", {
            C(DEFAULTCONF_OK, 0),
            C(DEFAULTCONF_COMM_ERROR_WHEN_WRITING, 1),
            C(DEFAULTCONF_CHECK_ERROR, 2),
            C(DEFAULTCONF_COMM_ERROR_WHEN_CHECKING, 3),
            C(DEFAULTCONF_INTERNAL_ACTIVEX_ERROR, 4),
        }),
        enumeration<TStatePowerType>("TStatePowerType", {
            C(IDLE_POWER, 0),
            C(LOW_POWER, 1),
            C(BATTERY_POWER_DEBOUNCE, 2),
            C(BATTERY_POWER, 3),
            C(MAIN_POWER, 4),
        }),
        enumeration<TOptionType>("TOptionType", {
            C(OPTIONTYPE_MBUS_2WM, 3),
            C(OPTIONTYPE_MODEM_2WM, 6),
            C(OPTIONTYPE_LON_2WM, 10),
            C(OPTIONTYPE_MBUSX2, 17),
            C(OPTIONTYPE_NO_OPTION, 0),
            C(OPTIONTYPE_MBUS_REPEV, 33),
        }),
        enumeration<TProductState>("TProductState", {
            C(PRODUCTSTATE_IDLE, 0),
            C(PRODUCTSTATE_NPRO, 1),
            C(PRODUCTSTATE_PROD, 2),
            C(PRODUCTSTATE_NORMAL, 3),
            C(PRODUCTSTATE_LOWBAT, 4),
            C(PRODUCTSTATE_TEST_UNLOCK, 82),
            C(PRODUCTSTATE_TEST_LOCK, 83),
            C(PRODUCTSTATE_PTB_UNLOCK, 98),
            C(PRODUCTSTATE_PTB_LOCK, 99),
        }),
        enumeration<TUsVtrig>("TUsVtrig", {
            C(VTRIG_8, 6291456),
            C(VTRIG_10, 6553600),
            C(VTRIG_12, 6815744),
            C(VTRIG_14, 7077888),
            C(VTRIG_16, 7340032),
            C(VTRIG_18, 7602176),
            C(VTRIG_20, 7864320),
            C(VTRIG_22, 8126464),
        }),
        enumeration<TReadContiguousRAM>("TReadContiguousRAM", {
            C(READCONTIGUOUS_AREA_NOT_FOUND, 0),
            C(READCONTIGUOUS_VARIABLE_FROM_NOT_FOUND, 1),
            C(READCONTIGUOUS_VARIABLE_TO_NOT_FOUND, 2),
            C(READCONTIGUOUS_SUCCESS, 3),
            C(READCONTIGUOUS_ERROR, 4),
        }),
        enumeration<TClockMode>("TClockMode", {
            C(CLOCKMODE_NORMAL, 0),
            C(CLOCKMODE_RUN, 1),
        }),
        enumeration<TModemConnection>("TModemConnection", {
            C(MODEMCONNECTION_OK, 0),
            C(MODEMCONNECTION_SPEED_PARAM_ERROR, 1),
            C(MODEMCONNECTION_COMPORT_PARAM_ERROR, 2),
            C(MODEMCONNECTION_PHONENUMBER_ERROR, 3),
            C(MODEMCONNECTION_COMPORT_ERROR, 4),
            C(MODEMCONNECTION_COMPORT_CONFIGURATION_ERROR, 5),
            C(MODEMCONNECTION_NO_MODEM_CONNECTED, 6),
            C(MODEMCONNECTION_CONNECTION_FAILED, 7),
            C(MODEMCONNECTION_INTERNAL_ERROR, 8),
        }),
        enumeration<TTerminateModemConnection>("TTerminateModemConnection", {
            C(TERMINATEMODEM_INTERNAL_ERROR, 0),
            C(TERMINATEMODEM_OK, 1),
            C(TERMINATEMODEM_KO, 2),
        }),
        enumeration<TDirectConnection>("TDirectConnection", {
            C(DIRECTCONNECTION_SPEED_PARAM_ERROR, 0),
            C(DIRECTCONNECTION_COMPORT_PARAM_ERROR, 1),
            C(DIRECTCONNECTION_BAD_COMPORT, 2),
            C(DIRECTCONNECTION_PORT_NOT_OPEN, 3),
            C(DIRECTCONNECTION_SETUP_FAILED, 4),
            C(DIRECTCONNECTION_CLEAR_ERROR_FAILED, 5),
            C(DIRECTCONNECTION_CLEAR_BREAK_FAILED, 6),
            C(DIRECTCONNECTION_CONFIGURATION_ERROR, 7),
            C(DIRECTCONNECTION_RTS_ERROR, 8),
            C(DIRECTCONNECTION_DTR_ERROR, 9),
            C(DIRECTCONNECTION_OK, 10),
        }),
        enumeration<TCardType>("TCardType", {
            C(CARDTYPE_UNKNOWN, 0),
            C(CARDTYPE_COMPACT_PT100, 1),
            C(CARDTYPE_COMPACT_PT500, 2),
            C(CARDTYPE_STANDARD_PT100, 3),
            C(CARDTYPE_STANDARD_PT500, 4),
            C(CARDTYPE_ADVANCED_PT100, 5),
            C(CARDTYPE_ADVANCED_PT500, 6),
            C(CARDTYPE_FLOWMETER, 7),
            C(CARDTYPE_STANDALONE_FLOWMETER, 8),
            C(CARDTYPE_WATERMETER, 9),
            C(CARDTYPE_KT400_PT100, 10),
            C(CARDTYPE_KT400_PT500, 11),
            C(CARDTYPE_TESTBENCH_1, 12),
        }),
        enumeration<TTempType>("TTempType", {
            C(TEMPTYPE_PT100, 0),
            C(TEMPTYPE_PT500, 1),
        }),
        enumeration<TTestBP>("TTestBP", {
            C(TEST_BP_ERROR, 0),
            C(TEST_BP_PUSHED, 1),
            C(TEST_BP_NOT_PUSHED, 2),
        }),
        enumeration<TINTFOutputLevel>("TINTFOutputLevel", {
            C(INTF_OUTPUT_LEVEL_INACTIVE, 0),
            C(INTF_OUTPUT_LEVEL_ACTIVE, 1),
        }),
        enumeration<TINTFOutput>("TINTFOutput", {
            C(INTF_OUTPUT_1, 1),
            C(INTF_OUTPUT_2, 2),
            C(INTF_OUTPUT_3, 4),
            C(INTF_OUTPUT_4, 8),
            C(INTF_OUTPUT_5, 16),
            C(INTF_OUTPUT_6, 32),
            C(INTF_OUTPUT_7, 64),
        }),
        enumeration<TINTFCommand>("TINTFCommand", {
            C(INTF_COMMAND_FLOW_250MS, 128),
            C(INTF_COMMAND_RESET_ALL_INDEX, 256),
            C(INTF_COMMAND_RESET_PRODUCT, 512),
            C(INTF_COMMAND_UPDATE_FLASH, 1024),
            C(INTF_COMMAND_TRIGGER_T0, 2048),
            C(INTF_COMMAND_TRIGGER_VTRIG, 4096),
            C(INTF_COMMAND_FLASH_FLOWMETER, 8192),
        }),
        enumeration<TTestGExp>("TTestGExp", {
            C(TEST_GEXP_OK, 0),
            C(TEST_GEXP_UNMASK_REQUEST_FAILED, 1),
            C(TEST_GEXP_SEND_REQUEST_FAILED, 2),
            C(TEST_GEXP_VALUE_OUT_OF_BOUNDS, 3),
            C(TEST_GEXP_NO_GEXP_DONE, 4),
            C(TEST_GEXP_COMM_ERROR, 5),
        }),
        enumeration<TReadStatus>("TReadStatus", {
            C(READSTATUS_OK, 0),
            C(READSTATUS_AREA_NOT_FOUND, 1),
            C(READSTATUS_VARIABLE_NOT_FOUND, 2),
            C(READSTATUS_COMM_ERROR, 3),
        }),
        enumeration<TOrvexRootKey>("TOrvexRootKey", {
            C(ROOTKEY_HKEY_CLASSES_ROOT, 0),
            C(ROOTKEY_HKEY_CURRENT_USER, 1),
            C(ROOTKEY_HKEY_LOCAL_MACHINE, 2),
            C(ROOTKEY_HKEY_USERS, 3),
        }),
        enumeration<TTestTemperature>("TTestTemperature", {
            C(TEST_TEMPERATURE_OK, 0),
            C(TEST_TEMPERATURE_UNMASK_TEMP_ACQ_ERROR, 1),
            C(TEST_TEMPERATURE_UNMASK_TEMP_COMPUTATION_ERROR, 2),
            C(TEST_TEMPERATURE_TEST_MODE_ERROR, 3),
            C(TEST_TEMPERATURE_MEMORY_READING_ERROR, 4),
            C(TEST_TEMPERATURE_TRIGGER_ERROR, 5),
            C(TEST_TEMPERATURE_RETURN_NPRO_MODE_ERROR, 6),
        }),
        enumeration<TMBusFrames>("TMBusFrames", {
            C(DEFAULT_FRAME, 0),
            C(ERRORLOG_1, 20),
            C(ERRORLOG_2, 21),
            C(ERRORLOG_3, 22),
            C(ERRORLOG_4, 23),
        }),
        enumeration<TOrvexReceiveError>("TOrvexReceiveError", {
            C(ERR_NOERROR, 0),
            C(ERR_TIMEOUT, 1),
            C(ERR_CHECKSUM, 2),
            C(ERR_STARTSIGN, 4),
            C(ERR_STOPSIGN, 8),
            C(ERR_LENGTH, 16),
            C(ERR_FRAME, 32),
            C(ERR_INTERNAL_ERROR, 64),
        }),
        enumeration<TINTFStandAloneCommand>("TINTFStandAloneCommand", {
            C(INTF_SA_WRITERAM, 1),
            C(INTF_SA_WRITEALLFLASH, 2),
            C(INTF_SA_READRAM, 4),
            C(INTF_SA_READFLASH_DS, 8),
            C(INTF_SA_READFLASH_MANUF, 16),
            C(INTF_SA_READFLASH_GRID, 32),
            C(INTF_SA_COMMAND, 64),
        }),
        enumeration<TINTFStandAloneCommandCode>("TINTFStandAloneCommandCode", {
            C(INTF_SA_USOFFSET, 1),
            C(INTF_SA_VTRIGCAL, 2),
            C(INTF_SA_RESET, 3),
            C(INTF_SA_HFOUT_START, 4),
            C(INTF_SA_HFOUT_STOP, 5),
            C(INTF_SA_250MS_START, 6),
            C(INTF_SA_250MS_STOP, 7),
            C(INTF_SA_HALT_START, 8),
            C(INTF_SA_HALT_STOP, 9),
            C(INTF_SA_ACTIVE_START, 10),
            C(INTF_SA_ACTIVE_STOP, 11),
            C(INTF_SA_NO_COMMAND_CODE, 0),
            C(INTF_SA_GET_VERSION, 12),
        }),
        enumeration<TStandAloneProductState>("TStandAloneProductState", {
            C(SA_STATE_IDLE, 0),
            C(SA_STATE_NPRO, 1),
            C(SA_STATE_PROD, 2),
            C(SA_STATE_NORMAL, 4),
            C(SA_STATE_HFOUTPUT_UNLOCKED, 18),
            C(SA_STATE_HFOUTPUT_LOCKED, 20),
            C(SA_STATE_250MS_UNLOCKED, 34),
            C(SA_STATE_250MS_LOCKED, 36),
            C(SA_STATE_HALT_UNLOCKED, 66),
            C(SA_STATE_HALT_LOCKED, 68),
            C(SA_STATE_ACTIVE_UNLOCKED, 130),
            C(SA_STATE_ACTIVE_LOCKED, 132),
        }),
        enumeration<TWMPulseWeight>("TWMPulseWeight", {
            C(WM_1L, 0),
            C(WM_2_5L, 1),
            C(WM_10L, 2),
            C(WM_25L, 3),
            C(WM_100L, 4),
            C(WM_250L, 5),
        }),
        enumeration<TDatalogSelection>("TDatalogSelection", {
            C(DATALOG_POWER, 1),
            C(DATALOG_FLOW, 2),
            C(DATALOG_SUPPLY_TEMP, 4),
            C(DATALOG_RETURN_TEMP, 8),
            C(DATALOG_INST_BONUS, 16),
            C(DATALOG_ENERGY_HEATING, 32),
            C(DATALOG_ENERGY_COOLING, 64),
            C(DATALOG_VOLUME, 128),
            C(DATALOG_WM1_VOLUME, 256),
            C(DATALOG_WM2_VOLUME, 512),
            C(DATALOG_CUMULATED_BONUS, 1024),
            C(DATALOG_ENERGY_OVER_TH1, 2048),
            C(DATALOG_VOLUME_OVER_TH1, 4096),
            C(DATALOG_TIME_OVER_TH1, 8192),
            C(DATALOG_ENERGY_OVER_TH2, 16384),
            C(DATALOG_VOLUME_OVER_TH2, 32768),
            C(DATALOG_TIME_OVER_TH2, 65536),
            C(DATALOG_POWER_PEAK_VALUE, 131072),
            C(DATALOG_POWER_PEAK_TIME, 262144),
            C(DATALOG_FLOW_PEAK_VALUE, 524288),
            C(DATALOG_FLOW_PEAK_TIME, 1048576),
            C(DATALOG_SUPPLY_TEMP_PEAK, 2097152),
            C(DATALOG_SUPPLY_TEMP_TIME, 4194304),
        }),
        enumeration<TTariffMode>("TTariffMode", {
            C(TARIFFMODE_NO_TARIFF, 0),
            C(TARIFFMODE_INLET_TEMP, 1),
            C(TARIFFMODE_OUTLET_TEMP, 2),
            C(TARIFFMODE_TEMP_DIFF, 3),
            C(TARIFFMODE_FLOW, 4),
            C(TARIFFMODE_POWER, 5),
        }),
        enumeration<TFlowHydrometer>("TFlowHydrometer", {
            C(HYDROMETER_DISABLED, 0),
            C(HYDROMETER_ENABLED, 1),
        }),
        enumeration<TModemCallActivation>("TModemCallActivation", {
            C(MODEM_CALL_INACTIVE, 0),
            C(MODEM_CALL_ACTIVE, 1),
        }),
        enumeration<TModemCountryCode>("TModemCountryCode", {
            C(COUNTRY_AUTRICHE, 0),
            C(COUNTRY_BELGIQUE, 1),
            C(COUNTRY_BULGARIE, 2),
            C(COUNTRY_CHYPRE, 3),
            C(COUNTRY_REP_TCHEQUE, 4),
            C(COUNTRY_DANEMARK, 5),
            C(COUNTRY_FINLANDE, 6),
            C(COUNTRY_FRANCE, 7),
            C(COUNTRY_ALLEMAGNE, 8),
            C(COUNTRY_GRECE, 9),
            C(COUNTRY_HONGRIE, 10),
            C(COUNTRY_ISLANDE, 11),
            C(COUNTRY_IRLANDE, 12),
            C(COUNTRY_ITALIE, 13),
            C(COUNTRY_LUXEMBOURG, 14),
            C(COUNTRY_MALTE, 15),
            C(COUNTRY_PAYS_BAS, 16),
            C(COUNTRY_NORVEGE, 17),
            C(COUNTRY_POLOGNE, 18),
            C(COUNTRY_PORTUGAL, 19),
            C(COUNTRY_ESPAGNE, 20),
            C(COUNTRY_SUEDE, 21),
            C(COUNTRY_SUISSE, 22),
            C(COUNTRY_ROYAUME_UNI, 23),
        }),
        enumeration<TCommProtocol>("TCommProtocol", {
            C(PROTOCOL_NONE, 0),
            C(PROTOCOL_MBUS_NORMAL, 1),
            C(PROTOCOL_KT310_NORMAL, 2),
            C(PROTOCOL_KT320_NORMAL, 3),
            C(PROTOCOL_NONE_2, 4),
            C(PROTOCOL_MBUS_485, 5),
            C(PROTOCOL_KT310_485, 6),
            C(PROTOCOL_KT320_485, 7),
        }),
        enumeration<TWMConfig>("TWMConfig", {
            C(WMCONFIG_NONE, 0),
            C(WMCONFIG_WM1, 1),
            C(WMCONFIG_WM2, 2),
            C(WMCONFIG_BOTH, 3),
        }),
        enumeration<TRelayTypeMode>("TRelayTypeMode", {
            C(RELAYTYPEMODE_NORMALLY_OPEN, 0),
            C(RELAYTYPEMODE_NORMALLY_CLOSE, 1),
        }),
        enumeration<TRelayType>("TRelayType", {
            C(RELAYTYPE_NONE, 0),
            C(RELAYTYPE_TIN, 1),
            C(RELAYTYPE_TOUT, 2),
            C(RELAYTYPE_DT, 3),
            C(RELAYTYPE_FLOW, 4),
            C(RELAYTYPE_POWER, 5),
            C(RELAYTYPE_ALARM, 6),
            C(RELAYTYPE_POWERSUPPLY, 7),
        }),
        enumeration<TAnalogTypeMode>("TAnalogTypeMode", {
            C(ANALOGTYPEMODE_0_20, 0),
            C(ANALOGTYPEMODE_4_20, 1),
        }),
        enumeration<TAnalogType>("TAnalogType", {
            C(ANALOGTYPE_NONE, 0),
            C(ANALOGTYPE_TIN, 1),
            C(ANALOGTYPE_TOUT, 2),
            C(ANALOGTYPE_DT, 3),
            C(ANALOGTYPE_FLOW, 4),
            C(ANALOGTYPE_POWER, 5),
        }),
        enumeration<TFormatCharLength>("TFormatCharLength", {
            C(CHARLENGTH_7BITS, 0),
            C(CHARLENGTH_8BITS, 1),
        }),
        enumeration<TFormatStopBits>("TFormatStopBits", {
            C(STOPBITS_1, 0),
            C(STOPBITS_2, 1),
        }),
        enumeration<TFormatParity>("TFormatParity", {
            C(KT310_PARITY_ODD, 0),
            C(KT310_PARITY_EVEN, 1),
        }),
        enumeration<TFormatParityEn>("TFormatParityEn", {
            C(PARITYEN_DISABLED, 0),
            C(PARITYEN_ENABLED, 1),
        }),
        enumeration<TTemperatureMode>("TTemperatureMode", {
            C(TEMPMODE_PRODUCT, 1),
            C(TEMPMODE_STANDARD, 2),
            C(TEMPMODE_PT100, 4),
            C(TEMPMODE_PT500, 8),
        }),
        enumeration<TTempDiff>("TTempDiff", {
            C(TEMPDIFF_1, 0),
            C(TEMPDIFF_2, 1),
            C(TEMPDIFF_3, 2),
            C(TEMPDIFF_4, 3),
            C(TEMPDIFF_5, 4),
            C(TEMPDIFF_6, 5),
            C(TEMPDIFF_7, 6),
            C(TEMPDIFF_8, 7),
        }),
        enumeration<TTempOut>("TTempOut", {
            C(TEMPOUT_1, 0),
            C(TEMPOUT_2, 1),
            C(TEMPOUT_3, 2),
            C(TEMPOUT_4, 3),
        }),
        enumeration<TResultType>("TResultType", {
            C(RESULT_BATTERY, 1),
            C(RESULT_KDT, 2),
            C(RESULT_VOLUME_INDEX, 3),
            C(RESULT_BATTERYLEVEL, 4),
        }),
        enumeration<TWRXProductState>("TWRXProductState", {
            C(WRX_STATE_NPRO, 0),
            C(WRX_STATE_CORRUPT, 1),
            C(WRX_STATE_LOCK, 2),
            C(WRX_STATE_UNLOCK, 3),
        }),
        enumeration<TWRXCustomerConfig>("TWRXCustomerConfig", {
            C(WRX_METER_DATETIME_SYNC, 1),
            C(WRX_MIU_DATETIME_SYNC, 2),
            C(WRX_STORE_FRAME, 4),
            C(WRX_FORCE_BAUDRATE, 8),
        }),
        enumeration<TWRXCommands>("TWRXCommands", {
            C(WRX_LOW_CONSO, 1),
            C(WRX_HIGH_CONSO, 2),
            C(WRX_RESET, 3),
            C(WRX_RESET_WATCHDOG, 4),
            C(WRX_RESET_DATA, 5),
            C(WRX_TRANSMIT_MODULATION, 7),
            C(WRX_TRANSMIT_F0, 8),
            C(WRX_TRANSMIT_1, 9),
            C(WRX_TRANSMIT_0, 10),
            C(WRX_RECEPTION, 11),
            C(WRX_READ_METER, 20),
            C(WRX_UNLOCK, 21),
            C(WRX_LOCK, 22),
        }),
    };
    // A reference to the static, valid for the whole run.
    return table;
}

#undef C

// Walks every row and checks the two facts the table records: the enumeration's underlying type
// and each constant's value. EXPECT rather than ASSERT lets one run list every wrong constant
// instead of stopping at the first.
TEST(OrvexTypes, EveryConstantHasItsValue)
{
    for (const Enumeration& enumeration : allEnumerations()) {
        // Traces nest, so a failure message names the enumeration and then the constant.
        SCOPED_TRACE(enumeration.name);
        // Checked once per enumeration, before its values, which were already cast to int32_t when
        // the table was built.
        EXPECT_TRUE(enumeration.isInt32);
        for (const Constant& constant : enumeration.constants) {
            SCOPED_TRACE(constant.name);
            // Example: were CONNECT_NO_ANSWER defined as 3, this compares 3 with the expected 2,
            // and the report carries the traces TConnectStatus and CONNECT_NO_ANSWER.
            EXPECT_EQ(constant.value, constant.expected);
        }
    }
}

// Guards the table itself against lost or repeated rows: sets of names are compared with raw
// counts, so a repeated name shows up as a set smaller than its count.
TEST(OrvexTypes, TableHoldsSixtyFiveEnumerationsWithFourHundredConstants)
{
    std::set<std::string> enumerationNames;
    // One set across all enumerations, so a constant name must occur only once in the whole table,
    // not just once per enumeration.
    std::set<std::string> constantNames;
    size_t constantCount = 0;
    for (const Enumeration& enumeration : allEnumerations()) {
        enumerationNames.insert(enumeration.name);
        // An enumeration with no rows would add a name but check nothing, so it is reported by
        // name.
        EXPECT_FALSE(enumeration.constants.empty()) << enumeration.name;
        for (const Constant& constant : enumeration.constants)
            constantNames.insert(constant.name);
        // Counts rows with repeats included, which the name sets cannot do.
        constantCount += enumeration.constants.size();
    }
    // The expected sizes are fixed numbers, so adding or removing any enumeration or row requires
    // changing them here too. An enumeration listed twice adds 1 to the vector size but nothing to
    // the distinct names, so the two checks disagree.
    EXPECT_EQ(allEnumerations().size(), 65u);
    EXPECT_EQ(enumerationNames.size(), 65u);
    // Likewise, 400 rows with 400 distinct names means no constant name repeats anywhere in the
    // table.
    EXPECT_EQ(constantCount, 400u);
    EXPECT_EQ(constantNames.size(), 400u);
}

// No two constants of one enumeration may share a value; across enumerations values repeat freely,
// 0 appearing in many of them, so each enumeration gets a fresh set.
TEST(OrvexTypes, ValuesWithinAnEnumerationAreDistinct)
{
    for (const Enumeration& enumeration : allEnumerations()) {
        SCOPED_TRACE(enumeration.name);
        // Holds the actual values, not the expected ones; when the first test also passes, the
        // expected literals are distinct as well.
        std::set<int32_t> values;
        // insert().second is false when the value is already present, so the later of two equal
        // constants is the one named; two TErrorType constants both equal to 4 would report the
        // second.
        for (const Constant& constant : enumeration.constants)
            EXPECT_TRUE(values.insert(constant.value).second) << constant.name;
    }
}

} // namespace
