#include "app/win/accessible_object.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <unordered_map>
#include <utility>

namespace morvaine::win {

namespace {

// Marks a control that has its texts; GetWindowSubclass is not in every import library of comctl32.

using CreateStdAccessibleObjectCall = decltype(&::CreateStdAccessibleObject);
using LresultFromObjectCall = decltype(&::LresultFromObject);

// oleacc's two entry points, loaded on first use; both null when it cannot be loaded.
struct Oleacc {
    CreateStdAccessibleObjectCall createStandard = nullptr;
    LresultFromObjectCall lresultFromObject = nullptr;
};

const Oleacc& oleacc() {
    static const Oleacc calls = [] {
        HMODULE library = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library) {
            // Older systems without the search flags: the full path into the system folder.
            wchar_t folder[MAX_PATH];
            const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
            if (length > 0 && length < MAX_PATH)
                library = LoadLibraryW((std::wstring(folder, length) + L"\\oleacc.dll").c_str());
        }
        Oleacc found;
        if (!library) return found;
        found.createStandard = reinterpret_cast<CreateStdAccessibleObjectCall>(
            reinterpret_cast<void*>(GetProcAddress(library, "CreateStdAccessibleObject")));
        found.lresultFromObject = reinterpret_cast<LresultFromObjectCall>(
            reinterpret_cast<void*>(GetProcAddress(library, "LresultFromObject")));
        if (!found.createStandard || !found.lresultFromObject) return Oleacc{};
        return found;
    }();
    return calls;
}

// The object is handed to another process through COM, which the window's thread then needs; it stays
// initialised for the thread's life once a screen reader has asked.
bool comReady() {
    thread_local const bool ready = [] {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
    }();
    return ready;
}

// Shared by the control and every object a screen reader still holds; emptied when the control goes.
struct Source {
    AccessibleTextSource text;
};

BSTR wideString(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (result) MultiByteToWideChar(CP_ACP, 0, text.data(), size, result, length);
    return result;
}

bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object with the program's name and description; every other question goes to it. It is one
// COM object: every interface it hands out is its own, so that asking any of them for IUnknown or
// IAccessible leads back to it (and to its texts), never to the standard object inside. The window behind
// it (IOleWindow, which WindowFromAccessibleObject asks) is the control's.
class NamedObject final : public IAccessible, public IOleWindow {
public:
    NamedObject(IAccessible* standard, HWND control, std::shared_ptr<Source> source)
        : standard_(standard), control_(control), source_(std::move(source)) {}
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = control_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argument) override {
        return standard_->Invoke(id, iid, locale, flags, params, result, exception, argument);
    }

    // IAccessible: the two texts of our own.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return own(child, name, &AccessibleText::name, [&] { return standard_->get_accName(child, name); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return own(child, description, &AccessibleText::description,
                   [&] { return standard_->get_accDescription(child, description); });
    }

    // IAccessible: the standard object's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return standard_->get_accValue(child, value); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~NamedObject() { standard_->Release(); }

    template <typename Standard>
    HRESULT own(const VARIANT& child, BSTR* out, std::string AccessibleText::*which, Standard standard) {
        if (!out) return E_POINTER;
        if (isSelf(child) && source_->text) {
            const std::string text = source_->text().*which;
            if (!text.empty()) {
                *out = wideString(text);
                return *out ? S_OK : E_OUTOFMEMORY;
            }
        }
        return standard();
    }

    IAccessible* standard_;
    HWND control_;
    std::shared_ptr<Source> source_;
    LONG references_ = 1;
};

LRESULT answerObjectRequest(HWND control, WPARAM wParam, const std::shared_ptr<Source>& source) {
    const Oleacc& calls = oleacc();
    if (!calls.createStandard || !comReady()) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(calls.createStandard(control, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* named = new NamedObject(standard, control, source);
    // The result holds its own reference to the object (or none when it failed).
    const LRESULT result = calls.lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(named));
    named->Release();
    return result > 0 ? result : 0;
}

// The controls that answer with the program's words, with the window procedure each had before. They are
// kept here, not in a window property or a comctl32 subclass, because either is looked up on every message
// the control gets, and under Wine that lookup is a round trip to the server: a box that answered a
// screen reader this way took a hundred times longer to read its text or paint.
struct Given {
    WNDPROC previous;
    bool unicode;
    std::shared_ptr<Source> source;
};
std::unordered_map<HWND, Given>& givenControls() {
    static std::unordered_map<HWND, Given> given;
    return given;
}

LRESULT CALLBACK answeringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& given = givenControls();
    const auto it = given.find(hwnd);
    if (it == given.end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const WNDPROC previous = it->second.previous;
    const bool unicode = it->second.unicode;
    if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
        const std::shared_ptr<Source> source = it->second.source;
        if (const LRESULT answer = answerObjectRequest(hwnd, wParam, source)) return answer;
    } else if (msg == WM_NCDESTROY) {
        // An object a screen reader still holds answers as the standard one from now on.
        it->second.source->text = nullptr;
        if (unicode) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        else SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        given.erase(it);
    }
    return unicode ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

}  // namespace

bool giveAccessibleText(HWND control, AccessibleTextSource source) {
    if (!control || !IsWindow(control)) return false;
    auto& given = givenControls();
    if (given.contains(control)) return false;
    // The procedure is set in the control's own character set, so that its messages reach it unconverted.
    const bool unicode = IsWindowUnicode(control) != FALSE;
    Given entry{nullptr, unicode, std::make_shared<Source>(Source{std::move(source)})};
    auto [it, added] = given.emplace(control, std::move(entry));
    SetLastError(ERROR_SUCCESS);
    const LONG_PTR previous = unicode ? SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(answeringProc))
                                      : SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(answeringProc));
    if (!previous) {
        given.erase(it);
        return false;
    }
    it->second.previous = reinterpret_cast<WNDPROC>(previous);
    return true;
}

void NameAnnouncer::say(HWND control, std::string name) {
    if (!control) return;
    auto [it, added] = said_.try_emplace(control);
    if (!added && it->second == name) return;
    if (added && name.empty()) return;
    it->second = std::move(name);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

std::string NameAnnouncer::said(HWND control) const {
    const auto it = said_.find(control);
    return it == said_.end() ? std::string() : it->second;
}

}  // namespace morvaine::win
