/*
 * Binds the control functions by name at run time, so the test program links without the DLL. A
 * test constructs the object, checks loaded(), and only then uses the other methods, which call
 * through the pointers without checking them. The module is never freed, so its state outlives
 * each object, and the constructor resets it for the next test.
 */
#pragma once
// The test's handle on the stand-in WebView2 runtime (webview2-standin/): loads the DLL
// from the folder where the editor finds it (as the loader beside the module, the same
// library then) and reaches its control functions.

#include "webview2-standin/StandInControl.hpp"

#include <string>
#include <windows.h>

namespace rotanova {
namespace testing {

class StandIn {
public:
    // folder: where the build put the stand-in's WebView2Loader.dll.
    explicit StandIn(const std::wstring& folder)
    {
        // On failure every function pointer keeps its null initial value, and loaded() reports
        // false.
        module_ = LoadLibraryW((folder + L"\\WebView2Loader.dll").c_str());
        if (module_ == nullptr)
            return;
        reset_ = find<StandInReset>("standinReset");
        setAnswer_ = find<StandInSetAnswer>("standinSetAnswer");
        heldCount_ = find<StandInHeldCount>("standinHeldCount");
        complete_ = find<StandInComplete>("standinComplete");
        post_ = find<StandInPostMessage>("standinPostMessage");
        postNonString_ = find<StandInPostNonString>("standinPostNonString");
        requestPermission_ = find<StandInRequestPermission>("standinRequestPermission");
        callLog_ = find<StandInCallLog>("standinCallLog");
        liveObjects_ = find<StandInLiveObjects>("standinLiveObjects");
        handlersHeld_ = find<StandInHandlersHeld>("standinHandlersHeld");
        // Loading the same path again in one process gives the module already there, with whatever
        // an earlier test left in it, hence the reset at the start.
        if (reset_ != nullptr)
            reset_();
    }
    // Stays loaded: the editor's module may still hold the runtime's objects.
    ~StandIn() = default;
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // One missing export is enough for false, so a DLL that lacks a single control function is
    // refused as a whole.
    bool loaded() const
    {
        return module_ != nullptr && reset_ != nullptr && setAnswer_ != nullptr && heldCount_ != nullptr
            && complete_ != nullptr && post_ != nullptr && postNonString_ != nullptr && requestPermission_ != nullptr
            && callLog_ != nullptr && liveObjects_ != nullptr && handlersHeld_ != nullptr;
    }

    void reset() { reset_(); }
    void answer(StandInStep step, StandInAnswer how, HRESULT result = S_OK) { setAnswer_(step, how, result); }
    int held(StandInStep step) { return heldCount_(step); }
    void complete(StandInStep step, HRESULT result = S_OK) { complete_(step, result); }
    HRESULT post(const std::wstring& text) { return post_(text.c_str()); }
    HRESULT postNonString() { return postNonString_(); }
    int requestPermission(int kind) { return requestPermission_(kind); }
    int liveObjects() { return liveObjects_(); }
    int handlersHeld() { return handlersHeld_(); }

    std::string calls()
    {
        // Asks for the length first, then fetches the text. The code takes the returned size as
        // excluding the terminating null: for 5 characters it allocates 6, passes 6 as the
        // capacity and cuts the string back to 5.
        const int size = callLog_(nullptr, 0);
        std::string text(static_cast<std::size_t>(size) + 1, '\0');
        callLog_(&text[0], size + 1);
        text.resize(static_cast<std::size_t>(size));
        return text;
    }
    // Matches any part of the log, so a short text also matches inside a longer entry. Each use
    // fetches the whole log again.
    bool called(const std::string& text) { return calls().find(text) != std::string::npos; }

private:
    template <typename Function> Function find(const char* name)
    {
        // The cast checks nothing: the type given for Function must match the export's real
        // signature and calling convention. An unknown name gives null.
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
    StandInReset reset_ = nullptr;
    StandInSetAnswer setAnswer_ = nullptr;
    StandInHeldCount heldCount_ = nullptr;
    StandInComplete complete_ = nullptr;
    StandInPostMessage post_ = nullptr;
    StandInPostNonString postNonString_ = nullptr;
    StandInRequestPermission requestPermission_ = nullptr;
    StandInCallLog callLog_ = nullptr;
    StandInLiveObjects liveObjects_ = nullptr;
    StandInHandlersHeld handlersHeld_ = nullptr;
};

} // namespace testing
} // namespace rotanova
