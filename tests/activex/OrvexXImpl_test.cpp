// The control class against the simulated product meter: conversions across
// the interface, the member call's conventions, the events and Visible.
#include "activex/OrvexXImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "activex/ErrorInfo.h"
#include "tests/activex/ControlBench.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;
using ovtest::ControlBench;
using ovtest::U16;

namespace {

// Reads one variable and returns whatever GetVariableValue left in the variant. A failing HRESULT
// is recorded as a non-fatal failure, so the caller still gets a value to compare.
VARIANT Value(IOrvexX* control, TMemoryType memory, const char16_t* area, const char16_t* variable) {
    VARIANT value;
    EXPECT_EQ(control->GetVariableValue(memory, area, variable, &value), S_OK);
    return value;
}

// Sets a text variable of the manufacturing area's image and reads it back.
VARIANT ThroughATextVariable(IOrvexX* control, const char16_t* text) {
    // The area is read into its image before the set, and each status is checked where it happens,
    // so a failed read is not mistaken for a failed set. The value that comes back has passed
    // through the set and through the read.
    TReadStatus read{};
    TSetVariableValue set{};
    EXPECT_EQ(control->ReadArea(MEM_RAM, u"Manufacturing", &read), S_OK);
    EXPECT_EQ(read, READSTATUS_OK);
    EXPECT_EQ(control->SetVariableValue(MEM_RAM, u"Manufacturing", u"SubcontractingRef", VARIANT::Str(text), &set),
              S_OK);
    EXPECT_EQ(set, SETVALUE_OK);
    return Value(control, MEM_RAM, u"Manufacturing", u"SubcontractingRef");
}

}  // namespace

// Every case runs against one bench that is already connected. SCOPED_TRACE tags each failure with
// the case's text, so one failing case does not hide which of the others passed.
TEST(OrvexXConversionTest, ValuesCrossTheInterface) {
    ControlBench bench;
    ASSERT_EQ(bench.Connect(), CONNECT_OK);
    IOrvexX* control = bench.control;
    struct Case {
        const char* what;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a null string in counts as empty",
         [&] {
             // A null BSTR and an empty string are expected to give the same variable list.
             // ReadArea with a null name reports AREA_NOT_FOUND in the out status while its
             // HRESULT stays S_OK, so an empty name matches no area.
             BSTR withNull, withEmpty;
             EXPECT_EQ(control->GetAreaVariableList(MEM_RAM, BSTR(), &withNull), S_OK);
             EXPECT_EQ(control->GetAreaVariableList(MEM_RAM, u"", &withEmpty), S_OK);
             EXPECT_EQ(withNull, withEmpty);
             TReadStatus status{};
             EXPECT_EQ(control->ReadArea(MEM_RAM, BSTR(), &status), S_OK);
             EXPECT_EQ(status, READSTATUS_AREA_NOT_FOUND);
         }},
        {"a boolean out is 1",
         [&] {
             // put takes -1, the usual VARIANT_BOOL true, but get is expected to report true as 1.
             // It then reports false as 0.
             VARIANT_BOOL value = 0;
             EXPECT_EQ(control->put_RAMCheckWriting(-1), S_OK);
             EXPECT_EQ(control->get_RAMCheckWriting(&value), S_OK);
             EXPECT_EQ(value, 1);
             EXPECT_EQ(control->put_RAMCheckWriting(0), S_OK);
             EXPECT_EQ(control->get_RAMCheckWriting(&value), S_OK);
             EXPECT_EQ(value, 0);
         }},
        {"a text variant out arrives as a BSTR variant",
         [&] {
             // Mbus_FrameConfig is read as a VT_BSTR variant, matching the lword row of the
             // area-variable table, where values come back as decimal text.
             TReadStatus read{};
             EXPECT_EQ(control->ReadArea(MEM_RAM, u"DeviceSpecific", &read), S_OK);
             const VARIANT lword = Value(control, MEM_RAM, u"DeviceSpecific", u"Mbus_FrameConfig");
             EXPECT_EQ(lword.vt, VT_BSTR);
             EXPECT_FALSE(lword.bstrVal.text().empty());
         }},
        {"\u00E9, \u20AC and \u0152 survive a round trip",
         [&] {
             // These three characters are E9, 80 and 8C in Windows-1252. The dump of the area
             // image must hold them in sequence, and the read back must give the same UTF-16 text.
             const VARIANT text = ThroughATextVariable(control, u"\u00E9\u20AC\u0152");
             EXPECT_EQ(text.vt, VT_BSTR);
             EXPECT_EQ(text.bstrVal.text(), u"\u00E9\u20AC\u0152");
             BSTR dump;
             EXPECT_EQ(control->GetAreaDump(MEM_RAM, u"Manufacturing", &dump), S_OK);
             EXPECT_NE(dump.text().find(u"E9808C"), std::u16string::npos);  // the Windows-1252 bytes
         }},
        {"a character outside Windows-1252 arrives as ?",
         [&] { EXPECT_EQ(ThroughATextVariable(control, u"\u0416\u20AC").bstrVal.text(), u"?\u20AC"); }},
        {"a variant by reference is refused by the operation",
         [&] {
             // The refusal comes back through the out status. The HRESULT is still S_OK, so a
             // caller that checks only the HRESULT sees success.
             int32_t address = 5;
             TSetVariableValue set{};
             EXPECT_EQ(control->SetVariableValue(MEM_RAM, u"Settable", u"Mbus_PrimaryAddr",
                                                 VARIANT::ByRef(VT_I4, &address), &set),
                       S_OK);
             EXPECT_EQ(set, SETVALUE_BAD_VARIANT_TYPE);
         }},
    };
    // Each case's check runs inside its own trace scope, and the trace closes at the end of the
    // iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// The folder name carries é, Œ and €. It is built as UTF-8 and created and filled through u8path.
// get_MapFolder must return its exact UTF-16 form, and Connect must still find the sample .map and
// .prm files there.
TEST(OrvexXConversionTest, ASampleFolderWithNonAsciiLettersIsTheMapFolder) {
    ovtest::TempFolder work;
    // The trailing slash lets each file name be appended directly with folder + file.
    const std::string folder = work.slashed() + "Produits-\u00E9\u0152\u20AC/";
    fs::create_directories(fs::u8path(folder));
    for (const char* file : {"COMPACT_19-45.map", "COMPACT_19-45.prm"})
        fs::copy_file(fs::path(ovtest::kSampleProducts) / file, fs::u8path(folder + file));
    ControlBench bench(sim::sampleProduct(ovtest::kSampleProducts, "COMPACT_19-45"), folder);
    BSTR readBack;
    EXPECT_EQ(bench.control->get_MapFolder(&readBack), S_OK);
    EXPECT_EQ(readBack.text(), U16(folder));
    EXPECT_EQ(bench.Connect(), CONNECT_OK);
}

// No Connect happens in this test, so every reader below runs on a control that has never reached
// a product.
TEST(OrvexXImplTest, MemberCallConventions) {
    ControlBench bench;
    IOrvexX* control = bench.control;

    // A null out pointer calls nothing.
    EXPECT_EQ(control->Connect(254, nullptr), E_POINTER);
    // Each null out pointer gives E_POINTER. The frame check after these calls shows that none of
    // them sent anything to the meter.
    EXPECT_EQ(control->get_Connect_Generation(nullptr), E_POINTER);
    EXPECT_EQ(control->ResetValues(1, nullptr), E_POINTER);
    EXPECT_TRUE(bench.meter.receivedFrames().empty());

    // The modem escape string comes from the shared record.
    BSTR text;
    // The dial command is never set in this test, so ATD is the value the control starts with.
    EXPECT_EQ(control->put_MODEM_CommandModeCommand(u"+++"), S_OK);
    EXPECT_EQ(control->get_MODEM_CommandModeCommand(&text), S_OK);
    EXPECT_EQ(text.text(), u"+++");
    EXPECT_EQ(control->get_MODEM_DialCommand(&text), S_OK);
    EXPECT_EQ(text.text(), u"ATD");

    // The line actions write their final result.
    int32_t result = -5;
    // The preset -5 makes sure the 1 was written by SetRTS and not left over.
    EXPECT_EQ(control->SetRTS(&result), S_OK);
    EXPECT_EQ(result, 1);

    // Readers before any connection.
    TProductType type = PRODUCTTYPE_BENCH;
    // The preset BENCH shows that the getter writes. With no connection yet, it reports
    // COMPACT_REMOVABLE.
    EXPECT_EQ(control->get_Connect_ProductType(&type), S_OK);
    EXPECT_EQ(type, PRODUCTTYPE_COMPACT_REMOVABLE);

    // The type information is not available; error information is, for IOrvexX.
    uint32_t count = 9;
    // GetTypeInfoCount refuses with E_NOTIMPL. Error information is claimed for IOrvexX but not
    // for IDispatch, and the Release balances the reference that QueryInterface added.
    EXPECT_EQ(control->GetTypeInfoCount(&count), E_NOTIMPL);
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOrvexX), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    support->Release();

    // Invoke reaches the same member as the slot.
    int32_t speed = 0;
    // DISPID 2 as a property get is expected to return, as a VT_I4, the same value as
    // get_COM_Speed. DISPID 195 as a method names no member.
    EXPECT_EQ(control->get_COM_Speed(&speed), S_OK);
    DISPPARAMS none;
    VARIANT viaInvoke;
    EXPECT_EQ(control->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &viaInvoke, nullptr, nullptr), S_OK);
    EXPECT_EQ(viaInvoke.vt, VT_I4);
    EXPECT_EQ(viaInvoke.lVal, speed);
    EXPECT_EQ(control->Invoke(195, IID_NULL, 0, DISPATCH_METHOD, &none, &viaInvoke, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

// Method 18 with the single argument 254 fails because the meter's information bytes are no
// identification record.
TEST(OrvexXImplTest, InvokeHandsTheExceptionToTheCallersExceptionRecord) {
    sim::ProductMeterConfig config = sim::sampleProduct(ovtest::kSampleProducts, "COMPACT_19-45");
    config.information = sim::Bytes{0x00, 0x19};  // not an identification record
    ControlBench bench(config);
    VARIANT address = VARIANT::I4(254);
    DISPPARAMS params;
    params.rgvarg = &address;
    params.cArgs = 1;
    // The preset 77 shows that a failing Invoke leaves the result variant untouched.
    VARIANT result = VARIANT::I4(77);
    EXCEPINFO exception;
    EXPECT_EQ(bench.control->Invoke(18, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(result.lVal, 77);
    EXPECT_EQ(exception.scode, DISP_E_EXCEPTION);
    EXPECT_FALSE(exception.bstrDescription.text().empty());
    EXPECT_EQ(exception.bstrSource.text(), u"");  // not registered
    // The same description is also left as the thread's error info. Taking it clears it for later
    // calls, and the Release balances the reference that was handed over.
    IErrorInfo* info = TakeThreadErrorInfo();
    ASSERT_NE(info, nullptr);
    BSTR description;
    info->GetDescription(&description);
    EXPECT_EQ(description, exception.bstrDescription);
    info->Release();
}

// Each frame primitive returns S_OK, and the receive error is reported only through the out value.
TEST(OrvexXImplTest, FramePrimitivesReportTheReceiveError) {
    ControlBench bench;
    TOrvexReceiveError received{};
    ASSERT_EQ(bench.control->MBUS_SelectFrame(ERRORLOG_2, &received), S_OK);
    EXPECT_EQ(received, ERR_NOERROR);
    sim::ProductMeterFaults faults;
    faults.corruptChecksum = true;
    bench.meter.setFaults(faults);
    ASSERT_EQ(bench.control->MBUS_REQUD2(&received), S_OK);
    EXPECT_EQ(received, ERR_CHECKSUM);
    // The faults are cleared first so that corruptChecksum does not stay set alongside silent.
    faults = {};
    faults.silent = true;
    bench.meter.setFaults(faults);
    ASSERT_EQ(bench.control->MBUS_SelectFrame(DEFAULT_FRAME, &received), S_OK);
    EXPECT_EQ(received, ERR_TIMEOUT);
}

// ------------------------------------------------------------------ events

namespace {

// An IOrvexXEvents sink: counts clicks, and leaves `replacement` in Key.
class EventSink final : public IDispatch {
public:
    // clicks counts OnClick. keySeen holds the key as this sink received it, and replacement is
    // written back through the key's pointer. refs starts at 1 for the owner on the stack. AddRef
    // and Release only count and never delete, because the sinks are stack objects whose counts
    // the tests inspect.
    int clicks = 0;
    int16_t keySeen = 0;
    int16_t replacement = 0;
    int refs = 1;

    // IUnknown, IDispatch and IOrvexXEvents are all answered with the same pointer, and each
    // success adds a reference.
    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IOrvexXEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, uint32_t, DISPID*) override {
        return E_NOTIMPL;
    }
    // Only OnClick and a one-argument OnKeyPress carrying VT_I2|VT_BYREF are acted on; every other
    // call is acknowledged with S_OK.
    HRESULT Invoke(DISPID id, const GUID&, uint32_t, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   uint32_t*) override {
        if (id == DISPID_OrvexX_OnClick) ++clicks;
        if (id == DISPID_OrvexX_OnKeyPress && params->cArgs == 1 && params->rgvarg[0].vt == (VT_I2 | VT_BYREF)) {
            auto* key = static_cast<int16_t*>(params->rgvarg[0].byref);
            keySeen = *key;
            *key = replacement;
        }
        return S_OK;
    }
};

// allow decides what OnRequestEdit answers. changes counts OnChanged calls for DISPID_Visible
// only, and refs counts without ever deleting, as in EventSink.
class PropertySink final : public IPropertyNotifySink {
public:
    bool allow = true;
    int changes = 0;
    int refs = 1;

    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
            *ppv = static_cast<IPropertyNotifySink*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    HRESULT OnChanged(DISPID id) override {
        if (id == DISPID_Visible) ++changes;
        return S_OK;
    }
    // Answering S_FALSE refuses the edit, which the control must honour by not changing the
    // property.
    HRESULT OnRequestEdit(DISPID) override { return allow ? S_OK : S_FALSE; }
};

// The container is released once FindConnectionPoint has answered. The returned point carries a
// reference that the caller must release.
IConnectionPoint* PointOf(TOrvexXImpl* control, const GUID& iid) {
    IConnectionPointContainer* container = nullptr;
    EXPECT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
    container->Release();
    return point;
}

}  // namespace

// At most five sinks are accepted. The sixth is refused without a reference being kept, and a
// freed place can be taken again.
TEST(OrvexXEventsTest, FiveSinksGetTheEventsAndASixthIsRefused) {
    // The sinks are declared outside the block so that they outlive the control, which lets their
    // counts be checked after it is gone.
    EventSink sinks[6];
    {
        auto* control = new TOrvexXImpl;
        IConnectionPoint* events = PointOf(control, IID_IOrvexXEvents);
        uint32_t cookies[6] = {};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(events->Advise(&sinks[i], &cookies[i]), S_OK);
        EXPECT_EQ(events->Advise(&sinks[5], &cookies[5]), CONNECT_E_ADVISELIMIT);
        EXPECT_EQ(sinks[5].refs, 1);

        control->Button().Click();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(sinks[i].clicks, 1) << i;
        EXPECT_EQ(sinks[5].clicks, 0);

        // The character goes out sign-extended; the low byte of what the last
        // sink leaves replaces it.
        sinks[4].replacement = 0x1C9;
        // 0xE9 as a signed char goes out as -23. The sinks are called in advise order, so only
        // sink 0 sees -23, and each later sink sees what the one before it left. Sink 4 writes
        // 0x1C9, and its low byte 0xC9 ends up in key.
        char key = static_cast<char>(0xE9);
        control->Button().KeyPress(key);
        EXPECT_EQ(sinks[0].keySeen, -23);
        EXPECT_EQ(static_cast<unsigned char>(key), 0xC9);

        // A freed place takes a new sink.
        EXPECT_EQ(events->Unadvise(cookies[0]), S_OK);
        EXPECT_EQ(events->Unadvise(cookies[0]), CONNECT_E_NOCONNECTION);
        EXPECT_EQ(events->Advise(&sinks[5], &cookies[5]), S_OK);
        events->Release();
        // After events is released, the test holds the last reference, so this Release destroys
        // the control.
        EXPECT_EQ(control->Release(), 0u);
    }
    for (const EventSink& sink : sinks) EXPECT_EQ(sink.refs, 1);  // all released with the control
}

// The property sink is asked before Visible changes. A refusal leaves both the value and the
// notifications untouched.
TEST(OrvexXEventsTest, AVisiblePutRefusedByAPropertySinkChangesNothing) {
    auto* control = new TOrvexXImpl;
    PropertySink sink;
    IConnectionPoint* point = PointOf(control, IID_IPropertyNotifySink);
    uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    VARIANT_BOOL visible = 0;

    sink.allow = false;
    // The refused put returns S_FALSE, Visible keeps its starting value 1, and no OnChanged is
    // sent.
    EXPECT_EQ(control->put_Visible(0), S_FALSE);
    EXPECT_EQ(control->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(sink.changes, 0);

    sink.allow = true;
    // The allowed put hides the button and sends exactly one OnChanged for Visible.
    EXPECT_EQ(control->put_Visible(0), S_OK);
    EXPECT_EQ(control->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, 0);
    EXPECT_FALSE(control->Button().Visible());
    EXPECT_EQ(sink.changes, 1);
    point->Release();
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(sink.refs, 1);
}
