// The global interface table's references.
#include "activex/GlobalInterfaceTable.h"

#include <gtest/gtest.h>

namespace {

// Counts references without ever deleting itself, so a stack instance outlives any Release and its
// count can be read directly; it answers only IID_IUnknown.
class Counted final : public IUnknown {
public:
    int refs = 1;
    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (!(riid == IID_IUnknown)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
};

}  // namespace

TEST(GlobalInterfaceTableTest, RegisterFetchAndRevokeCountReferences) {
    TGlobalInterfaceTable& table = TGlobalInterfaceTable::Instance();
    Counted object;
    uint32_t first = 0, second = 0;
    ASSERT_EQ(table.RegisterInterfaceInGlobal(&object, IID_IUnknown, &first), S_OK);
    ASSERT_EQ(table.RegisterInterfaceInGlobal(&object, IID_IUnknown, &second), S_OK);
    EXPECT_NE(first, second);
    // Each registration takes one reference: the initial 1 plus 2 gives 3.
    EXPECT_EQ(object.refs, 3);

    void* fetched = nullptr;
    ASSERT_EQ(table.GetInterfaceFromGlobal(first, IID_IUnknown, &fetched), S_OK);
    EXPECT_EQ(fetched, &object);
    EXPECT_EQ(object.refs, 4);
    EXPECT_EQ(table.GetInterfaceFromGlobal(first, IID_IDispatch, &fetched), E_NOINTERFACE);
    EXPECT_EQ(fetched, nullptr);
    EXPECT_EQ(table.RegisterInterfaceInGlobal(&object, IID_IDispatch, &second), E_NOINTERFACE);

    EXPECT_EQ(table.RevokeInterfaceFromGlobal(first), S_OK);
    EXPECT_EQ(table.RevokeInterfaceFromGlobal(second), S_OK);
    // Revoking both cookies gives back their two references, 4 - 2 = 2, leaving the initial
    // reference and the fetched one.
    EXPECT_EQ(object.refs, 2);  // the fetched reference is the caller's
    // A revoked cookie is no longer known to the table.
    EXPECT_EQ(table.GetInterfaceFromGlobal(first, IID_IUnknown, &fetched), E_INVALIDARG);
}
