// The object a control with the program's own words hands to a screen reader, asked in this process as a
// screen reader asks across processes: it is one COM object whatever interface it is reached through, and
// the window behind it is the control's.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "app/win/accessible_object.h"

namespace morvaine::win {
namespace {

// A box in a window of its own, answering with the program's name and description.
class NamedBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        box = CreateWindowExW(0, L"EDIT", L"14.1", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(giveAccessibleText(box, [] { return AccessibleText{"Weight", "in tonnes"}; }));
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(box, OBJID_CLIENT, __uuidof(IAccessible),
                                                         reinterpret_cast<void**>(&object))));
        ASSERT_NE(object, nullptr);
    }
    void TearDown() override {
        if (object) object->Release();
        if (parent) DestroyWindow(parent);
        CoUninitialize();
    }

    static std::string nameOf(IAccessible* accessible) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        if (accessible->get_accName(self, &name) != S_OK || !name) return "<none>";
        char narrow[256] = {};
        WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
        SysFreeString(name);
        return narrow;
    }

    HWND parent = nullptr;
    HWND box = nullptr;
    IAccessible* object = nullptr;
};

TEST_F(NamedBox, ItsWindowIsTheControlAndEveryInterfaceLeadsBackToTheSameObject) {
    ASSERT_EQ(nameOf(object), "Weight");

    IOleWindow* window = nullptr;
    ASSERT_EQ(object->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&window)), S_OK);
    ASSERT_NE(window, nullptr);
    HWND behind = nullptr;
    EXPECT_EQ(window->GetWindow(&behind), S_OK);
    EXPECT_EQ(behind, box);

    // COM identity: IUnknown through either interface is one pointer, and IAccessible asked of the window
    // interface answers with the program's name, not the standard one.
    IUnknown* fromObject = nullptr;
    IUnknown* fromWindow = nullptr;
    ASSERT_EQ(object->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromObject)), S_OK);
    ASSERT_EQ(window->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromWindow)), S_OK);
    EXPECT_EQ(fromObject, fromWindow);
    IAccessible* again = nullptr;
    ASSERT_EQ(window->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(nameOf(again), "Weight");

    HWND found = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(object, &found), S_OK);
    EXPECT_EQ(found, box);

    again->Release();
    fromWindow->Release();
    fromObject->Release();
    window->Release();
}

}  // namespace
}  // namespace morvaine::win
