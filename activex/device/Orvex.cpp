// The device object: construction, links, settings, log start, registration
// path and the two waits on which every request of the device model relies.
#include "activex/device/Orvex.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "mbus/CommLayer.h"
#include "mbus/ModemTapi.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"

namespace {

// Pause between two looks at a cancelled modem call wait.
constexpr int64_t ListenStopPollMs = 50;
// A hang-up: the escape and the hang-up command with their answers and the
// pause between them, the carrier's drop and a port opened again.
constexpr int64_t HangUpDeadlineMs = 30000;
// Minimum answer time-out of a USB serial adapter.
constexpr int32_t UsbMinimumTimeoutMs = 550;
// The port layer's result of a successful close.
constexpr int32_t ClosePortDone = 1;

bool IsLinkSpeed(int32_t speed) {
    return speed == 300 || speed == 1200 || speed == 2400 || speed == 9600 || speed == 19200;
}

bool DeadlinePassed(std::chrono::steady_clock::time_point start, int64_t deadlineMs) {
    return platform::steadyNow() - start >= std::chrono::milliseconds(deadlineMs);
}

// Reads `read` while it gives `busy`, again as soon as the facade publishes a
// result and at the latest every WaitPollMs; `expired` once the deadline has
// passed.
int32_t PollWhile(TVariables& shared, const std::function<int32_t()>& read, int32_t busy, int32_t expired,
                  int64_t deadlineMs) {
    const auto start = platform::steadyNow();
    for (;;) {
        const uint64_t seen = shared.s_ResultPublished.count();
        const int32_t value = read();
        if (value != busy) return value;
        if (DeadlinePassed(start, deadlineMs)) return expired;
        shared.s_ResultPublished.waitForChange(seen, WaitPollMs);
    }
}

}  // namespace

int32_t WaitForResult(TOrvexVariables& context, int64_t deadlineMs) {
    TOrvex& bus = *context.Bus;
    return PollWhile(bus.Variables(), [&bus] { return bus.GetAnswerStatus(); }, ANSWER_PENDING, ANSWER_NONE,
                     deadlineMs);
}

int32_t WaitForActionEnd(TOrvexVariables& context, int64_t deadlineMs) {
    TOrvex& bus = *context.Bus;
    return PollWhile(bus.Variables(), [&bus] { return bus.GetActionResult(); }, EVENTSTATUS_BUSY,
                     EVENTSTATUS_FAILED, deadlineMs);
}

TOrvexImpl::TOrvexImpl(TOrvex* bus) : Context(std::make_unique<TOrvexVariables>()), Bus(bus) {
    Context->Bus = bus;
}

TOrvex::TOrvex(bool withMonitor) : TBLVMBus(nullptr, withMonitor), Impl(std::make_unique<TOrvexImpl>(this)) {
    SetRemoveMultiplier(1);
}

TOrvex::~TOrvex() { Disconnect(); }

TOrvex::TCallLock TOrvex::LockCalls() const { return TCallLock(Impl->CallMutex); }

// ------------------------------------------------------------------- links

TDirectConnection TOrvex::CreateDirectConnection(int32_t Speed, int32_t COMPort) {
    const TCallLock lock = LockCalls();
    if (!IsLinkSpeed(Speed)) return DIRECTCONNECTION_SPEED_PARAM_ERROR;
    if (COMPort < 1) return DIRECTCONNECTION_COMPORT_PARAM_ERROR;
    SetCOM_Port(COMPort);
    SetCOM_Speed(Speed);
    Impl->LinkSpeed = Speed;
    const int32_t opened = COM_OpenPort();
    // The port layer's codes 1 to 8 map one up; a failed hand-over opened nothing.
    if (opened >= 1 && opened <= 8) return static_cast<TDirectConnection>(opened + 1);
    if (opened != OPENPORT_SUCCESS) return DIRECTCONNECTION_PORT_NOT_OPEN;
    if (COM_ReconfigurePort() != CONFIGUREPORT_SUCCESS) {
        COM_ClosePort();
        return DIRECTCONNECTION_CONFIGURATION_ERROR;
    }
    Impl->LinkKind = LINK_DIRECT;
    return DIRECTCONNECTION_OK;
}

bool TOrvex::TerminateDirectConnection() {
    const TCallLock lock = LockCalls();
    const bool closed = COM_ClosePort() == ClosePortDone;
    Impl->LinkKind = LINK_NONE;
    return closed;
}

TModemConnection TOrvex::CreateModemConnection(int32_t Speed, int32_t COMPort, const std::string& PhoneNumber) {
    const TCallLock lock = LockCalls();
    if (!IsLinkSpeed(Speed)) return MODEMCONNECTION_SPEED_PARAM_ERROR;
    if (COMPort < 1) return MODEMCONNECTION_COMPORT_PARAM_ERROR;
    if (PhoneNumber.empty()) return MODEMCONNECTION_PHONENUMBER_ERROR;
    SetCOM_Port(COMPort);
    SetCOM_Speed(Speed);
    if (!MODEM_Dial(PhoneNumber)) return MODEMCONNECTION_INTERNAL_ERROR;
    // The dial may wait the whole connect time-out for the far modem.
    const int64_t deadlineMs = int64_t{std::max(GetMODEM_ConnectTimeout(), 0)} * 1000 + WaitDeadlineMs;
    switch (WaitForActionEnd(*Impl->Context, deadlineMs)) {
    case DIAL_COMPORT_ERROR: return MODEMCONNECTION_COMPORT_ERROR;
    case DIAL_TIMEOUT_CONFIGURATION_ERROR: return MODEMCONNECTION_COMPORT_CONFIGURATION_ERROR;
    case DIAL_NO_MODEM_DETECTED: return MODEMCONNECTION_NO_MODEM_CONNECTED;
    case DIAL_CONNECTION_FAILED: return MODEMCONNECTION_CONNECTION_FAILED;
    case DIAL_CONNECTED: Impl->LinkKind = LINK_MODEM; return MODEMCONNECTION_OK;
    default: return MODEMCONNECTION_INTERNAL_ERROR;
    }
}

TTerminateModemConnection TOrvex::TerminateModemConnection() {
    const TCallLock lock = LockCalls();
    if (!MODEM_HangUp(true)) return TERMINATEMODEM_INTERNAL_ERROR;
    switch (WaitForActionEnd(*Impl->Context)) {
    case RESULT_SUCCESS: Impl->LinkKind = LINK_NONE; return TERMINATEMODEM_OK;
    case RESULT_FAILED: return TERMINATEMODEM_KO;
    default: return TERMINATEMODEM_INTERNAL_ERROR;
    }
}

bool TOrvex::CreateModemListeningConnection(int32_t Speed, int32_t COMPort) {
    const TCallLock lock = LockCalls();
    if (!IsLinkSpeed(Speed) || COMPort < 1) return false;
    SetCOM_Port(COMPort);
    SetCOM_Speed(Speed);
    if (MODEM_ListenInit() != MODEM_LISTEN_READY) return false;
    Impl->LinkKind = LINK_MODEM;
    return true;
}

bool TOrvex::ModemListen() {
    const TCallLock lock = LockCalls();
    return MODEM_Listen();
}

int32_t TOrvex::IsModemListeningConnectionEstablished() const { return IsModemListenConnected() ? 1 : 0; }

bool TOrvex::StopModemListeningConnection() {
    // No call lock while waiting: the wait for a call runs on a worker, and the
    // host's message handlers may call in meanwhile.
    if (!Cancel()) return false;
    const auto start = platform::steadyNow();
    for (;;) {
        // The status of the request the cancel reached; with none running,
        // that of the cancel itself, which is done: nothing to await.
        const int32_t status = GetActionResult();
        if (status != EVENTSTATUS_BUSY && status != EVENTSTATUS_CANCEL_REQUESTED) break;
        // A wait that did not end is still listening.
        if (DeadlinePassed(start, WaitDeadlineMs)) return false;
        ProcessMessages();
        platform::sleepMs(ListenStopPollMs);
    }
    const TCallLock lock = LockCalls();
    Impl->LinkKind = LINK_NONE;
    return true;
}

bool TOrvex::ModemSendHangUpCommand() {
    const TCallLock lock = LockCalls();
    // The modem's own outcome: a hang-up handed over is not done yet.
    return MODEM_HangUp(false) && WaitForActionEnd(*Impl->Context, HangUpDeadlineMs) == RESULT_SUCCESS;
}

bool TOrvex::Pause() {
    const TCallLock lock = LockCalls();
    return COM_ClosePort() == ClosePortDone;
}

bool TOrvex::Resume() {
    const TCallLock lock = LockCalls();
    if (COM_OpenPort() != OPENPORT_SUCCESS) return false;
    return COM_ReconfigurePort() == CONFIGUREPORT_SUCCESS;
}

int32_t TOrvex::GetConnect_Speed() const {
    const TCallLock lock = LockCalls();
    return Connect_Speed;
}

std::string TOrvex::GetConnect_CustomerNumber() const {
    const TCallLock lock = LockCalls();
    return Connect_CustomerNumber;
}

std::string TOrvex::GetConnect_Generation() const {
    const TCallLock lock = LockCalls();
    return Connect_Generation;
}

int32_t TOrvex::GetConnect_ProductType() const {
    const TCallLock lock = LockCalls();
    return Connect_ProductType;
}

std::string TOrvex::GetConnect_MetrologicalVersion() const {
    const TCallLock lock = LockCalls();
    return Connect_MetrologicalVersion;
}

std::string TOrvex::GetConnect_ApplicativeVersion() const {
    const TCallLock lock = LockCalls();
    return Connect_ApplicativeVersion;
}

std::string TOrvex::GetConnect_TestVersion() const {
    const TCallLock lock = LockCalls();
    return Connect_TestVersion;
}

int32_t TOrvex::GetConnect_ProductState() const {
    const TCallLock lock = LockCalls();
    return Connect_ProductState;
}

std::string TOrvex::GetConnect_FabricationNumber() const {
    const TCallLock lock = LockCalls();
    return Connect_FabricationNumber;
}

int32_t TOrvex::GetLinkSpeed() const {
    const TCallLock lock = LockCalls();
    return Impl->LinkSpeed;
}

TOrvexLinkKind TOrvex::GetLinkKind() const {
    const TCallLock lock = LockCalls();
    return Impl->LinkKind;
}

// ---------------------------------------------------------------- settings

std::string TOrvex::GetMapFolder() const {
    const TCallLock lock = LockCalls();
    return MapFolder;
}

void TOrvex::SetMapFolder(const std::string& folder) {
    const TCallLock lock = LockCalls();
    MapFolder = folder;
}

bool TOrvex::GetOptical() const {
    const TCallLock lock = LockCalls();
    return GetOpticalHead();
}

void TOrvex::SetOptical(bool optical) {
    const TCallLock lock = LockCalls();
    SetOpticalHead(optical);
}

void TOrvex::SetUSB(bool usb) {
    const TCallLock lock = LockCalls();
    UsbAdapter = usb;
    SetMinimumTimeout(usb ? UsbMinimumTimeoutMs : kPortMinimumTimeoutMs);
}

bool TOrvex::GetRAMCheckWriting() const {
    const TCallLock lock = LockCalls();
    return RAMCheckWriting;
}

void TOrvex::SetRAMCheckWriting(bool check) {
    const TCallLock lock = LockCalls();
    RAMCheckWriting = check;
    if (Impl->Ram) Impl->Ram->CheckWriting = check;
}

bool TOrvex::GetEEPCheckWriting() const {
    const TCallLock lock = LockCalls();
    return EEPCheckWriting;
}

void TOrvex::SetEEPCheckWriting(bool check) {
    const TCallLock lock = LockCalls();
    EEPCheckWriting = check;
    if (Impl->Eeprom) Impl->Eeprom->CheckWriting = check;
}

bool TOrvex::LOG_StartLog(int32_t RootKey, const std::string& LogKey, const std::string& ForceDirectory,
                          const std::string& ForceFilename) {
    const TCallLock lock = LockCalls();
    // Every unknown value reads the current user's settings.
    platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
    if (RootKey == ROOTKEY_HKEY_CLASSES_ROOT) root = platform::RegistryRoot::ClassesRoot;
    else if (RootKey == ROOTKEY_HKEY_LOCAL_MACHINE) root = platform::RegistryRoot::LocalMachine;
    else if (RootKey == ROOTKEY_HKEY_USERS) root = platform::RegistryRoot::Users;
    return StartLog(root, LogKey, ForceDirectory, ForceFilename);
}

std::string TOrvex::GetActivexPath() const {
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    if (!registry.openKey(std::string("\\CLSID\\") + OrvexXClassId + "\\InprocServer32", false))
        return ActivexNotRegistered;
    std::string path;
    const bool read = registry.readString("", path) == platform::RegistryRead::Ok;
    registry.closeKey();
    const size_t cut = path.find_last_of("/\\");
    if (!read || cut == std::string::npos) return ActivexNotRegistered;
    return path.substr(0, cut + 1);
}
