/*
 * Fixes the integer values the control's interface passes for statuses, selectors and option bits.
 * Each enumeration names its int32_t base and gives every member an explicit value, so a number
 * never depends on its position in the list. The lists come in three shapes: result codes,
 * selectors numbered from 0 or another start, and single-bit values that callers OR together.
 * Being unscoped, every constant sits in the global namespace, so a new name must differ from each
 * constant here and in mbus/ReceiveError.h or the build fails.
 */
#pragma once
// Enumerations of the control's type library: result codes, selectors, bit
// sets and coded product settings shared by the control and the suite. All are
// 32-bit signed and cross the control's interface as plain integers; the
// constants are global, as hosts use them unqualified. An enumeration without a
// comment is declared for hosts only; no member takes or returns it.
#include <cstdint>

#include "mbus/ReceiveError.h"

// Result of Connect and WRX_Connect.
enum TConnectStatus : int32_t {
    // 0 means success and each failure is a distinct positive value, 1 to 6.
    CONNECT_OK = 0,
    CONNECT_TIME_PARAM_ERROR = 1,
    CONNECT_NO_ANSWER = 2,
    CONNECT_MAP_ERROR = 3,
    CONNECT_PARAM_FILE_ERROR = 4,
    CONNECT_PRIMARYADDRESS_PARAM_ERROR = 5,
    CONNECT_NO_CONNECTION_AVAILABLE = 6,
};

// Result of Connect_ProductType.
enum TProductType : int32_t {
    // Values are not contiguous: no member has 8 or 10 to 18, the bench variants sit at 19 to 22,
    // and RFBOARD's 9 is listed last.
    PRODUCTTYPE_COMPACT_REMOVABLE = 0,
    PRODUCTTYPE_STANDARD = 1,
    PRODUCTTYPE_ADVANCED = 2,
    PRODUCTTYPE_FLOWMETER = 3,
    PRODUCTTYPE_INTERFACE = 4,
    PRODUCTTYPE_WATERMETER = 5,
    PRODUCTTYPE_KT310 = 6,
    PRODUCTTYPE_BENCH = 7,
    PRODUCTTYPE_BENCH_1 = 19,
    PRODUCTTYPE_BENCH_2 = 20,
    PRODUCTTYPE_BENCH_3 = 21,
    PRODUCTTYPE_BENCH_4 = 22,
    PRODUCTTYPE_RFBOARD = 9,
};

// LOCKED is 0, so a zero-initialized value reads as locked.
enum TLockState : int32_t {
    LOCKED = 0,
    UNLOCKED = 1,
};

enum TCoolingThreshold : int32_t {
    COOLING_TH_20 = 0,
    COOLING_TH_25_OR_180 = 1,
};

enum TCorrectionType : int32_t {
    CORRECTION_COLD = 0,
    CORRECTION_HOT = 1,
};

enum TCombined : int32_t {
    HEATING = 0,
    COMBINED = 1,
};

// Three codes, 0 to 2; a value is a position in this list, not a scale factor between the units.
enum TEnergyDisplayUnit : int32_t {
    ENGDISPLAY_KWH = 0,
    ENGDISPLAY_MWH = 1,
    ENGDISPLAY_GJ = 2,
};

// Argument of MBUS_SetBaudrate(NewBaudrate), KT400_Set_ComIO_Config2(Baudrate).
enum TBaudrate : int32_t {
    // The numbers are codes, not rates, and not in speed order: BAUDRATE_9600 is 0 and
    // BAUDRATE_19200 is 4, so no rate can be computed from the value.
    BAUDRATE_9600 = 0,
    BAUDRATE_2400 = 1,
    BAUDRATE_1200 = 2,
    BAUDRATE_300 = 3,
    BAUDRATE_19200 = 4,
    BAUDRATE_110 = 5,
};

// Argument of ReadVariable(Memory), ReadArea(Memory), GetVariableValue(Memory),
// TestAreaChecksum(Memory), SetVariableValue(Memory), WriteArea(Memory),
// GetAreaVariableList(MemoryType), WriteVariable(MemoryType), PoxArea(Memory),
// SetVariableValueText(Memory), GetAreaDump(Memory).
enum TMemoryType : int32_t {
    // MEM_RAM is 0, so a zeroed Memory argument selects RAM.
    MEM_RAM = 0,
    MEM_EEPROM = 1,
};

// Argument of GetErrorDescription(ErrorType).
enum TErrorType : int32_t {
    ERROR_INTERNAL = 0,
    ERROR_EXTERNAL = 1,
    FLOW_ERROR_INTERNAL = 2,
    STANDALONE_ERROR_INTERNAL = 3,
    FLOW_ACQ_TREAT_BITS = 4,
};

// Result of TestAreaChecksum.
enum TTestAreaChecksum : int32_t {
    // Only TESTCHECKSUM_OK, 0, is a pass; each of 1 to 4 is a distinct failure.
    TESTCHECKSUM_OK = 0,
    TESTCHECKSUM_NO_CHECKSUM = 1,
    TESTCHECKSUM_CHECKSUM_ERROR = 2,
    TESTCHECKSUM_AREA_NOT_READ = 3,
    TESTCHECKSUM_AREA_NOT_FOUND = 4,
};

// Result of SetVariableValue and SetVariableValueText.
enum TSetVariableValue : int32_t {
    SETVALUE_OK = 0,
    SETVALUE_VARIABLE_NOT_FOUND = 1,
    SETVALUE_AREA_NOT_FOUND = 2,
    SETVALUE_BAD_VARIANT_TYPE = 3,
};

// Result of WriteArea.
enum TWriteArea : int32_t {
    // 0 is success; the two communication failures are 2 and 5, not adjacent, so a range check
    // cannot find both.
    WRITEAREA_OK = 0,
    WRITEAREA_AREA_NOT_FOUND = 1,
    WRITEAREA_COMM_ERROR_WHEN_WRITING = 2,
    WRITEAREA_CHECK_ERROR = 3,
    WRITEAREA_VARIABLE_VALUE_UNKNOWN = 4,
    WRITEAREA_COMM_ERROR_WHEN_CHECKING = 5,
    WRITEAREA_AREA_NOT_WRITABLE = 6,
};

// Result of WriteVariable.
enum TWriteVariable : int32_t {
    // Its first four members repeat the numbers of TSetVariableValue for the same name endings: OK
    // 0, VARIABLE_NOT_FOUND 1, AREA_NOT_FOUND 2, BAD_VARIANT_TYPE 3.
    WRITEVARIABLE_OK = 0,
    WRITEVARIABLE_VARIABLE_NOT_FOUND = 1,
    WRITEVARIABLE_AREA_NOT_FOUND = 2,
    WRITEVARIABLE_BAD_VARIANT_TYPE = 3,
    WRITEVARIABLE_ERROR = 4,
    WRITEVARIABLE_AREA_NOT_INDIVIDUALLY_WRITABLE = 5,
};

// Bits combined into ResetValues(ResetParam).
enum TResetValues : int32_t {
    // Each member is a distinct power of two from 1 to 64, so they OR together, e.g. RESET_PEAKS |
    // RESET_TARIFF sends 18.
    RESET_FDR = 1,
    RESET_PEAKS = 2,
    RESET_ERRORLOG = 4,
    RESET_TIMEINALARM = 8,
    RESET_TARIFF = 16,
    RESET_BONUS = 32,
    RESET_DATALOGGING = 64,
};

// Bits sent as ManufacturerCommands(Command).
enum TManufacturerCommands : int32_t {
    // Fifteen single bits from 1 to 16384; e.g. MANUF_ENTER_TEST_MODE | MANUF_RESTART_PRODUCT is
    // 513.
    MANUF_ENTER_TEST_MODE = 1,
    MANUF_QUIT_TEST_MODE = 2,
    MANUF_RESET_EPVP = 4,
    MANUF_START_EPVP = 8,
    MANUF_STOP_EPVP = 16,
    MANUF_TRIGGER_TEMP_ACQ = 32,
    MANUF_TRIGGER_VOL_ENG_COMPUTATION = 64,
    MANUF_TRIGGER_ENG_SIMU_COMPUTATION = 128,
    MANUF_RESET_ALL_INDEXES = 256,
    MANUF_RESTART_PRODUCT = 512,
    MANUF_REFRESH_DEVICESPECIFICFLASH = 1024,
    MANUF_TRIGGER_T0 = 2048,
    MANUF_TRIGGER_VTRIG = 4096,
    MANUF_FLASH_FLOWMETER = 8192,
    MANUF_BACKGROUND_MODE = 16384,
};

// Bits combined into DefaultConfigEEP(Areas).
enum TDefaultConfAreas : int32_t {
    // Seven single bits from 1 to 64; all of them together make 127.
    DEFAULTCONF_DEVICESPECIFIC = 1,
    DEFAULTCONF_SETTABLE = 2,
    DEFAULTCONF_VARIABLE = 4,
    DEFAULTCONF_DEVICESPECIFICFLASH = 8,
    DEFAULTCONF_CORRECTION = 16,
    DEFAULTCONF_STANDALONE_DEVICESPECIFIC = 32,
    DEFAULTCONF_STANDALONE_CORRECTION = 64,
};

// Result of DefaultConfigEEP.
enum TDefaultConfEEP : int32_t {
    // This list and TDefaultConfAreas share the DEFAULTCONF_ prefix and overlap in value, e.g.
    // DEFAULTCONF_COMM_ERROR_WHEN_WRITING and DEFAULTCONF_DEVICESPECIFIC are both 1, so only the
    // name tells a result from an area bit.
    DEFAULTCONF_OK = 0,
    DEFAULTCONF_COMM_ERROR_WHEN_WRITING = 1,
    DEFAULTCONF_CHECK_ERROR = 2,
    DEFAULTCONF_COMM_ERROR_WHEN_CHECKING = 3,
    DEFAULTCONF_INTERNAL_ACTIVEX_ERROR = 4,
};

// A single state rather than a bit set: BATTERY_POWER is 3, which would read as both 1 and 2 if
// tested as bits.
enum TStatePowerType : int32_t {
    IDLE_POWER = 0,
    LOW_POWER = 1,
    BATTERY_POWER_DEBOUNCE = 2,
    BATTERY_POWER = 3,
    MAIN_POWER = 4,
};

// Listed out of numeric order, with OPTIONTYPE_NO_OPTION 0 in the middle; the only values are 0,
// 3, 6, 10, 17 and 33.
enum TOptionType : int32_t {
    OPTIONTYPE_MBUS_2WM = 3,
    OPTIONTYPE_MODEM_2WM = 6,
    OPTIONTYPE_LON_2WM = 10,
    OPTIONTYPE_MBUSX2 = 17,
    OPTIONTYPE_NO_OPTION = 0,
    OPTIONTYPE_MBUS_REPEV = 33,
};

// Values of Connect_ProductState.
enum TProductState : int32_t {
    // The first five states run 0 to 4; the test and PTB states come in pairs one apart, unlock
    // even and lock odd, as 82/83 and 98/99.
    PRODUCTSTATE_IDLE = 0,
    PRODUCTSTATE_NPRO = 1,
    PRODUCTSTATE_PROD = 2,
    PRODUCTSTATE_NORMAL = 3,
    PRODUCTSTATE_LOWBAT = 4,
    PRODUCTSTATE_TEST_UNLOCK = 82,
    PRODUCTSTATE_TEST_LOCK = 83,
    PRODUCTSTATE_PTB_UNLOCK = 98,
    PRODUCTSTATE_PTB_LOCK = 99,
};

// 0x600000 plus 0x40000 a step.
enum TUsVtrig : int32_t {
    // E.g. VTRIG_14 is 0x600000 + 3 × 0x40000 = 0x6C0000; the number in the name grows by 2 per
    // step, from 8 to 22.
    VTRIG_8 = 0x600000,
    VTRIG_10 = 0x640000,
    VTRIG_12 = 0x680000,
    VTRIG_14 = 0x6C0000,
    VTRIG_16 = 0x700000,
    VTRIG_18 = 0x740000,
    VTRIG_20 = 0x780000,
    VTRIG_22 = 0x7C0000,
};

// Result of ReadContiguousRAM.
enum TReadContiguousRAM : int32_t {
    // Success is 3 here, not 0, so a test for zero catches READCONTIGUOUS_AREA_NOT_FOUND instead.
    READCONTIGUOUS_AREA_NOT_FOUND = 0,
    READCONTIGUOUS_VARIABLE_FROM_NOT_FOUND = 1,
    READCONTIGUOUS_VARIABLE_TO_NOT_FOUND = 2,
    READCONTIGUOUS_SUCCESS = 3,
    READCONTIGUOUS_ERROR = 4,
};

enum TClockMode : int32_t {
    CLOCKMODE_NORMAL = 0,
    CLOCKMODE_RUN = 1,
};

// Result of CreateModemConnection.
enum TModemConnection : int32_t {
    // 0 is success and 1 to 8 are distinct failures.
    MODEMCONNECTION_OK = 0,
    MODEMCONNECTION_SPEED_PARAM_ERROR = 1,
    MODEMCONNECTION_COMPORT_PARAM_ERROR = 2,
    MODEMCONNECTION_PHONENUMBER_ERROR = 3,
    MODEMCONNECTION_COMPORT_ERROR = 4,
    MODEMCONNECTION_COMPORT_CONFIGURATION_ERROR = 5,
    MODEMCONNECTION_NO_MODEM_CONNECTED = 6,
    MODEMCONNECTION_CONNECTION_FAILED = 7,
    MODEMCONNECTION_INTERNAL_ERROR = 8,
};

// Result of TerminateModemConnection.
enum TTerminateModemConnection : int32_t {
    // Here 1 is success and 0 is the internal error, so a result of 0 does not mean OK.
    TERMINATEMODEM_INTERNAL_ERROR = 0,
    TERMINATEMODEM_OK = 1,
    TERMINATEMODEM_KO = 2,
};

// Result of CreateDirectConnection.
enum TDirectConnection : int32_t {
    // Success is the last value, 10; every lower value is a failure, so 0 is the speed-parameter
    // error, not success.
    DIRECTCONNECTION_SPEED_PARAM_ERROR = 0,
    DIRECTCONNECTION_COMPORT_PARAM_ERROR = 1,
    DIRECTCONNECTION_BAD_COMPORT = 2,
    DIRECTCONNECTION_PORT_NOT_OPEN = 3,
    DIRECTCONNECTION_SETUP_FAILED = 4,
    DIRECTCONNECTION_CLEAR_ERROR_FAILED = 5,
    DIRECTCONNECTION_CLEAR_BREAK_FAILED = 6,
    DIRECTCONNECTION_CONFIGURATION_ERROR = 7,
    DIRECTCONNECTION_RTS_ERROR = 8,
    DIRECTCONNECTION_DTR_ERROR = 9,
    DIRECTCONNECTION_OK = 10,
};

// Argument of TEST_CreateManufacturerFlashBData(CardType),
// TEST_StoreManufacturerData(CardType).
enum TCardType : int32_t {
    // CARDTYPE_UNKNOWN is 0, the value of an unset argument; the codes run 0 to 12 without gaps.
    CARDTYPE_UNKNOWN = 0,
    CARDTYPE_COMPACT_PT100 = 1,
    CARDTYPE_COMPACT_PT500 = 2,
    CARDTYPE_STANDARD_PT100 = 3,
    CARDTYPE_STANDARD_PT500 = 4,
    CARDTYPE_ADVANCED_PT100 = 5,
    CARDTYPE_ADVANCED_PT500 = 6,
    CARDTYPE_FLOWMETER = 7,
    CARDTYPE_STANDALONE_FLOWMETER = 8,
    CARDTYPE_WATERMETER = 9,
    CARDTYPE_KT400_PT100 = 10,
    CARDTYPE_KT400_PT500 = 11,
    CARDTYPE_TESTBENCH_1 = 12,
};

enum TTempType : int32_t {
    TEMPTYPE_PT100 = 0,
    TEMPTYPE_PT500 = 1,
};

// Result of TEST_BP1 and TEST_BP2.
enum TTestBP : int32_t {
    // 0 is an error, not a reading, so a caller tests for TEST_BP_PUSHED or TEST_BP_NOT_PUSHED to
    // learn the state.
    TEST_BP_ERROR = 0,
    TEST_BP_PUSHED = 1,
    TEST_BP_NOT_PUSHED = 2,
};

// Argument of INTF_ChangeOutput(Level).
enum TINTFOutputLevel : int32_t {
    INTF_OUTPUT_LEVEL_INACTIVE = 0,
    INTF_OUTPUT_LEVEL_ACTIVE = 1,
};

// Argument of INTF_ChangeOutput(Output).
enum TINTFOutput : int32_t {
    // Single bits: output n is 1 << (n − 1), so INTF_OUTPUT_3 is 4 and outputs 1 and 3 together
    // are 5.
    INTF_OUTPUT_1 = 1,
    INTF_OUTPUT_2 = 2,
    INTF_OUTPUT_3 = 4,
    INTF_OUTPUT_4 = 8,
    INTF_OUTPUT_5 = 16,
    INTF_OUTPUT_6 = 32,
    INTF_OUTPUT_7 = 64,
};

// Argument of INTF_Command(Command).
enum TINTFCommand : int32_t {
    // Bits 128 to 8192; from 2048 up they equal the TManufacturerCommands members with the same
    // name endings, e.g. INTF_COMMAND_TRIGGER_T0 and MANUF_TRIGGER_T0 are both 2048.
    INTF_COMMAND_FLOW_250MS = 128,
    INTF_COMMAND_RESET_ALL_INDEX = 256,
    INTF_COMMAND_RESET_PRODUCT = 512,
    INTF_COMMAND_UPDATE_FLASH = 1024,
    INTF_COMMAND_TRIGGER_T0 = 2048,
    INTF_COMMAND_TRIGGER_VTRIG = 4096,
    INTF_COMMAND_FLASH_FLOWMETER = 8192,
};

// Result of TEST_GExp and TEST_GExpStandAlone.
enum TTestGExp : int32_t {
    // Both test functions share this one list, so one result handler covers either.
    TEST_GEXP_OK = 0,
    TEST_GEXP_UNMASK_REQUEST_FAILED = 1,
    TEST_GEXP_SEND_REQUEST_FAILED = 2,
    TEST_GEXP_VALUE_OUT_OF_BOUNDS = 3,
    TEST_GEXP_NO_GEXP_DONE = 4,
    TEST_GEXP_COMM_ERROR = 5,
};

// Result of ReadArea.
enum TReadStatus : int32_t {
    // READSTATUS_COMM_ERROR is 3, while 3 in TWriteArea is WRITEAREA_CHECK_ERROR; each result list
    // numbers its own codes, so values must not be compared across lists.
    READSTATUS_OK = 0,
    READSTATUS_AREA_NOT_FOUND = 1,
    READSTATUS_VARIABLE_NOT_FOUND = 2,
    READSTATUS_COMM_ERROR = 3,
};

// Argument of LOG_StartLog(RootKey).
enum TOrvexRootKey : int32_t {
    // Each value is a 0-based position among the four HKEY_ roots named here.
    ROOTKEY_HKEY_CLASSES_ROOT = 0,
    ROOTKEY_HKEY_CURRENT_USER = 1,
    ROOTKEY_HKEY_LOCAL_MACHINE = 2,
    ROOTKEY_HKEY_USERS = 3,
};

// Result of TEST_Temperature.
enum TTestTemperature : int32_t {
    TEST_TEMPERATURE_OK = 0,
    TEST_TEMPERATURE_UNMASK_TEMP_ACQ_ERROR = 1,
    TEST_TEMPERATURE_UNMASK_TEMP_COMPUTATION_ERROR = 2,
    TEST_TEMPERATURE_TEST_MODE_ERROR = 3,
    TEST_TEMPERATURE_MEMORY_READING_ERROR = 4,
    TEST_TEMPERATURE_TRIGGER_ERROR = 5,
    TEST_TEMPERATURE_RETURN_NPRO_MODE_ERROR = 6,
};

// Argument of MBUS_SelectFrame(Frame).
enum TMBusFrames : int32_t {
    // DEFAULT_FRAME is 0; the error-log frames run 20 to 23, so ERRORLOG_n is 19 + n.
    DEFAULT_FRAME = 0,
    ERRORLOG_1 = 20,
    ERRORLOG_2 = 21,
    ERRORLOG_3 = 22,
    ERRORLOG_4 = 23,
};

// Argument of INTF_StandAlone_Command(Command).
enum TINTFStandAloneCommand : int32_t {
    // Single bits from 1 to 64; e.g. INTF_SA_WRITERAM | INTF_SA_READRAM is 5.
    INTF_SA_WRITERAM = 1,
    INTF_SA_WRITEALLFLASH = 2,
    INTF_SA_READRAM = 4,
    INTF_SA_READFLASH_DS = 8,
    INTF_SA_READFLASH_MANUF = 16,
    INTF_SA_READFLASH_GRID = 32,
    INTF_SA_COMMAND = 64,
};

// Argument of INTF_StandAlone_Command(CommandCode).
enum TINTFStandAloneCommandCode : int32_t {
    // Listed out of numeric order, with INTF_SA_NO_COMMAND_CODE 0 and INTF_SA_GET_VERSION 12 last;
    // the start and stop codes pair as even start, odd stop, from 4/5 to 10/11.
    INTF_SA_USOFFSET = 1,
    INTF_SA_VTRIGCAL = 2,
    INTF_SA_RESET = 3,
    INTF_SA_HFOUT_START = 4,
    INTF_SA_HFOUT_STOP = 5,
    INTF_SA_250MS_START = 6,
    INTF_SA_250MS_STOP = 7,
    INTF_SA_HALT_START = 8,
    INTF_SA_HALT_STOP = 9,
    INTF_SA_ACTIVE_START = 10,
    INTF_SA_ACTIVE_STOP = 11,
    INTF_SA_NO_COMMAND_CODE = 0,
    INTF_SA_GET_VERSION = 12,
};

// Each unlocked value is a power of two from 16 to 128 plus SA_STATE_PROD's 2, each locked value
// the same power plus SA_STATE_NORMAL's 4: 18 = 16 + 2, 20 = 16 + 4. SA_STATE_NORMAL is 4 here but
// PRODUCTSTATE_NORMAL is 3.
enum TStandAloneProductState : int32_t {
    SA_STATE_IDLE = 0,
    SA_STATE_NPRO = 1,
    SA_STATE_PROD = 2,
    SA_STATE_NORMAL = 4,
    SA_STATE_HFOUTPUT_UNLOCKED = 18,
    SA_STATE_HFOUTPUT_LOCKED = 20,
    SA_STATE_250MS_UNLOCKED = 34,
    SA_STATE_250MS_LOCKED = 36,
    SA_STATE_HALT_UNLOCKED = 66,
    SA_STATE_HALT_LOCKED = 68,
    SA_STATE_ACTIVE_UNLOCKED = 130,
    SA_STATE_ACTIVE_LOCKED = 132,
};

// Argument of KT400_Set_ComIO_Config2(WM1_PulseValue, WM2_PulseValue).
enum TWMPulseWeight : int32_t {
    // Codes 0 to 5 in ascending order; the value is a position, not the quantity in the name, e.g.
    // WM_2_5L is 1.
    WM_1L = 0,
    WM_2_5L = 1,
    WM_10L = 2,
    WM_25L = 3,
    WM_100L = 4,
    WM_250L = 5,
};

// Bits combined into MBUS_DataloggingConfig(VariableSelection) and
// DATALOG_SetConfig(Config).
enum TDatalogSelection : int32_t {
    // Twenty-three single bits from 1 to 4194304, so any selection fits a positive int32_t; e.g.
    // DATALOG_POWER | DATALOG_FLOW | DATALOG_VOLUME is 131.
    DATALOG_POWER = 1,
    DATALOG_FLOW = 2,
    DATALOG_SUPPLY_TEMP = 4,
    DATALOG_RETURN_TEMP = 8,
    DATALOG_INST_BONUS = 16,
    DATALOG_ENERGY_HEATING = 32,
    DATALOG_ENERGY_COOLING = 64,
    DATALOG_VOLUME = 128,
    DATALOG_WM1_VOLUME = 256,
    DATALOG_WM2_VOLUME = 512,
    DATALOG_CUMULATED_BONUS = 1024,
    DATALOG_ENERGY_OVER_TH1 = 2048,
    DATALOG_VOLUME_OVER_TH1 = 4096,
    DATALOG_TIME_OVER_TH1 = 8192,
    DATALOG_ENERGY_OVER_TH2 = 16384,
    DATALOG_VOLUME_OVER_TH2 = 32768,
    DATALOG_TIME_OVER_TH2 = 65536,
    DATALOG_POWER_PEAK_VALUE = 131072,
    DATALOG_POWER_PEAK_TIME = 262144,
    DATALOG_FLOW_PEAK_VALUE = 524288,
    DATALOG_FLOW_PEAK_TIME = 1048576,
    DATALOG_SUPPLY_TEMP_PEAK = 2097152,
    DATALOG_SUPPLY_TEMP_TIME = 4194304,
};

// Argument of MBUS_SetTariffThresholds(Threshold1Type, Threshold2Type).
enum TTariffMode : int32_t {
    // TARIFFMODE_NO_TARIFF is 0, so a threshold type left at zero selects no tariff; one list
    // serves both threshold arguments.
    TARIFFMODE_NO_TARIFF = 0,
    TARIFFMODE_INLET_TEMP = 1,
    TARIFFMODE_OUTLET_TEMP = 2,
    TARIFFMODE_TEMP_DIFF = 3,
    TARIFFMODE_FLOW = 4,
    TARIFFMODE_POWER = 5,
};

enum TFlowHydrometer : int32_t {
    HYDROMETER_DISABLED = 0,
    HYDROMETER_ENABLED = 1,
};

// Argument of MODEM_SetCallDate(ModemActivation).
enum TModemCallActivation : int32_t {
    MODEM_CALL_INACTIVE = 0,
    MODEM_CALL_ACTIVE = 1,
};

// Argument of MODEM_SetAlertPhoneNumber(CountryCode), MODEM_SetPhoneNumber(CountryCode).
enum TModemCountryCode : int32_t {
    // Positions 0 to 23 in this list's own order, not telephone country codes; COUNTRY_FRANCE is
    // 7.
    COUNTRY_AUTRICHE = 0,
    COUNTRY_BELGIQUE = 1,
    COUNTRY_BULGARIE = 2,
    COUNTRY_CHYPRE = 3,
    COUNTRY_REP_TCHEQUE = 4,
    COUNTRY_DANEMARK = 5,
    COUNTRY_FINLANDE = 6,
    COUNTRY_FRANCE = 7,
    COUNTRY_ALLEMAGNE = 8,
    COUNTRY_GRECE = 9,
    COUNTRY_HONGRIE = 10,
    COUNTRY_ISLANDE = 11,
    COUNTRY_IRLANDE = 12,
    COUNTRY_ITALIE = 13,
    COUNTRY_LUXEMBOURG = 14,
    COUNTRY_MALTE = 15,
    COUNTRY_PAYS_BAS = 16,
    COUNTRY_NORVEGE = 17,
    COUNTRY_POLOGNE = 18,
    COUNTRY_PORTUGAL = 19,
    COUNTRY_ESPAGNE = 20,
    COUNTRY_SUEDE = 21,
    COUNTRY_SUISSE = 22,
    COUNTRY_ROYAUME_UNI = 23,
};

// Argument of KT400_Set_ComIO_Config1(CommProtocol).
enum TCommProtocol : int32_t {
    // Values 4 to 7 repeat the sequence of 0 to 3 for the 485 forms, so adding 4 moves across,
    // e.g. PROTOCOL_KT310_NORMAL 2 + 4 gives PROTOCOL_KT310_485 6.
    PROTOCOL_NONE = 0,
    PROTOCOL_MBUS_NORMAL = 1,
    PROTOCOL_KT310_NORMAL = 2,
    PROTOCOL_KT320_NORMAL = 3,
    PROTOCOL_NONE_2 = 4,
    PROTOCOL_MBUS_485 = 5,
    PROTOCOL_KT310_485 = 6,
    PROTOCOL_KT320_485 = 7,
};

// Argument of KT400_Set_ComIO_Config1(WMConfig).
enum TWMConfig : int32_t {
    // A two-bit set: WMCONFIG_BOTH, 3, is WMCONFIG_WM1 | WMCONFIG_WM2.
    WMCONFIG_NONE = 0,
    WMCONFIG_WM1 = 1,
    WMCONFIG_WM2 = 2,
    WMCONFIG_BOTH = 3,
};

// Argument of KT400_Set_ComIO_Config1(RelayType1Mode, RelayType2Mode).
enum TRelayTypeMode : int32_t {
    RELAYTYPEMODE_NORMALLY_OPEN = 0,
    RELAYTYPEMODE_NORMALLY_CLOSE = 1,
};

// Argument of KT400_Set_ComIO_Config1(RelayType1, RelayType2).
enum TRelayType : int32_t {
    // Relay and analog types share values 0 to 5 with the same name endings; only relays add ALARM
    // 6 and POWERSUPPLY 7.
    RELAYTYPE_NONE = 0,
    RELAYTYPE_TIN = 1,
    RELAYTYPE_TOUT = 2,
    RELAYTYPE_DT = 3,
    RELAYTYPE_FLOW = 4,
    RELAYTYPE_POWER = 5,
    RELAYTYPE_ALARM = 6,
    RELAYTYPE_POWERSUPPLY = 7,
};

// Argument of KT400_Set_ComIO_Config1(AnalogType1Mode, AnalogType2Mode, AnalogType3Mode,
// AnalogType4Mode).
enum TAnalogTypeMode : int32_t {
    ANALOGTYPEMODE_0_20 = 0,
    ANALOGTYPEMODE_4_20 = 1,
};

// Argument of KT400_Set_ComIO_Config1(AnalogType1, AnalogType2, AnalogType3, AnalogType4).
enum TAnalogType : int32_t {
    ANALOGTYPE_NONE = 0,
    ANALOGTYPE_TIN = 1,
    ANALOGTYPE_TOUT = 2,
    ANALOGTYPE_DT = 3,
    ANALOGTYPE_FLOW = 4,
    ANALOGTYPE_POWER = 5,
};

// Argument of KT400_Set_ComIO_Config1(Format_CharLength).
enum TFormatCharLength : int32_t {
    // Like the stop-bit, parity and parity-enable fields below, the value is 0 or 1, not a bit
    // count: CHARLENGTH_7BITS is 0.
    CHARLENGTH_7BITS = 0,
    CHARLENGTH_8BITS = 1,
};

// Argument of KT400_Set_ComIO_Config1(Format_Stop).
enum TFormatStopBits : int32_t {
    STOPBITS_1 = 0,
    STOPBITS_2 = 1,
};

// Argument of KT400_Set_ComIO_Config1(Format_Parity).
enum TFormatParity : int32_t {
    KT310_PARITY_ODD = 0,
    KT310_PARITY_EVEN = 1,
};

// Argument of KT400_Set_ComIO_Config1(Format_ParityEn).
enum TFormatParityEn : int32_t {
    PARITYEN_DISABLED = 0,
    PARITYEN_ENABLED = 1,
};

// Argument of TESTBENCH_TemperatureTest(TempMode).
enum TTemperatureMode : int32_t {
    // Unlike TTempDiff and TTempOut, these are single bits, 1 to 8.
    TEMPMODE_PRODUCT = 1,
    TEMPMODE_STANDARD = 2,
    TEMPMODE_PT100 = 4,
    TEMPMODE_PT500 = 8,
};

// Argument of TESTBENCH_TemperatureTest(TempDiff).
enum TTempDiff : int32_t {
    // TEMPDIFF_n is n − 1, as TEMPOUT_n is below.
    TEMPDIFF_1 = 0,
    TEMPDIFF_2 = 1,
    TEMPDIFF_3 = 2,
    TEMPDIFF_4 = 3,
    TEMPDIFF_5 = 4,
    TEMPDIFF_6 = 5,
    TEMPDIFF_7 = 6,
    TEMPDIFF_8 = 7,
};

// Argument of TESTBENCH_TemperatureTest(TempOut).
enum TTempOut : int32_t {
    TEMPOUT_1 = 0,
    TEMPOUT_2 = 1,
    TEMPOUT_3 = 2,
    TEMPOUT_4 = 3,
};

// Argument of TESTBENCH_ReadResult(ResultType).
enum TResultType : int32_t {
    // Codes start at 1, so 0 names no result type.
    RESULT_BATTERY = 1,
    RESULT_KDT = 2,
    RESULT_VOLUME_INDEX = 3,
    RESULT_BATTERYLEVEL = 4,
};

enum TWRXProductState : int32_t {
    // WRX_STATE_NPRO is 0 here while PRODUCTSTATE_NPRO is 1, so the two state lists can't share a
    // check.
    WRX_STATE_NPRO = 0,
    WRX_STATE_CORRUPT = 1,
    WRX_STATE_LOCK = 2,
    WRX_STATE_UNLOCK = 3,
};

// Bits combined into the WRX_CustomerConfig property.
enum TWRXCustomerConfig : int32_t {
    // Four single bits from 1 to 8; e.g. WRX_METER_DATETIME_SYNC | WRX_MIU_DATETIME_SYNC |
    // WRX_STORE_FRAME is 7.
    WRX_METER_DATETIME_SYNC = 1,
    WRX_MIU_DATETIME_SYNC = 2,
    WRX_STORE_FRAME = 4,
    WRX_FORCE_BAUDRATE = 8,
};

// Argument of WRX_Command(Command).
enum TWRXCommands : int32_t {
    // Values are codes, not bits: no member has 6 or 12 to 19, and the last three sit at 20 to 22.
    WRX_LOW_CONSO = 1,
    WRX_HIGH_CONSO = 2,
    WRX_RESET = 3,
    WRX_RESET_WATCHDOG = 4,
    WRX_RESET_DATA = 5,
    WRX_TRANSMIT_MODULATION = 7,
    WRX_TRANSMIT_F0 = 8,
    WRX_TRANSMIT_1 = 9,
    WRX_TRANSMIT_0 = 10,
    WRX_RECEPTION = 11,
    WRX_READ_METER = 20,
    WRX_UNLOCK = 21,
    WRX_LOCK = 22,
};
