// What a screen reader asks of a control (MSAA: the object of its client area, its name and description),
// asked from the test's thread.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace morvaine::testing {

// COM for this thread, as a screen reader has it.
class ScreenReader {
public:
    ScreenReader() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ScreenReader() { CoUninitialize(); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    static std::string name(HWND control) { return read(control, &IAccessible::get_accName); }
    static std::string description(HWND control) { return read(control, &IAccessible::get_accDescription); }

private:
    static std::string read(HWND control, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        IAccessible* object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&object))) ||
            !object)
            return "<no object>";
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        const HRESULT result = (object->*get)(self, &text);
        object->Release();
        if (result != S_OK || !text) return "<none>";
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        SysFreeString(text);
        return narrow;
    }
};

}  // namespace morvaine::testing
