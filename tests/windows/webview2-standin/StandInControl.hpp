#pragma once
// What a test can ask of the stand-in WebView2 runtime (WebView2Loader.dll of the tests):
// plain C functions, so that no C++ object or heap crosses between the DLL and the test.
// The test loads the DLL by its full path and looks these up (StandIn.hpp).

#include <windows.h>

// The asynchronous steps of a creation.
enum StandInStep {
    kStandInEnvironment = 0, // CreateCoreWebView2EnvironmentWithOptions -> environment handler
    kStandInController = 1, // CreateCoreWebView2Controller -> controller handler
    kStandInScript = 2, // AddScriptToExecuteOnDocumentCreated -> script handler
    kStandInStepCount = 3,
};

// How a step answers.
enum StandInAnswer {
    kStandInPosted = 0, // completes from the message loop, as the runtime does (the default)
    kStandInHeld = 1, // waits for standinComplete
    kStandInAtOnce = 2, // completes inside the call
    kStandInRefused = 3, // the call itself fails with the result; no completion
    kStandInOtherInterfaces = 4, // completes posted with S_OK and an object that answers no IID the editor asks for
};

extern "C" {
// Forgets every call, answer and held completion; every step answers posted, with S_OK.
typedef void(__cdecl* StandInReset)();
// The answer of one step, and the result its completion (or refusal) carries.
typedef void(__cdecl* StandInSetAnswer)(int step, int answer, HRESULT result);
// Completions of the step waiting for standinComplete.
typedef int(__cdecl* StandInHeldCount)(int step);
// Runs the step's held completions with the result (success: with a fresh object).
typedef void(__cdecl* StandInComplete)(int step, HRESULT result);
// Posts a text message as the page's postMessage would; S_FALSE when no handler listens.
typedef HRESULT(__cdecl* StandInPostMessage)(const wchar_t* text);
// Posts a value that is not a string.
typedef HRESULT(__cdecl* StandInPostNonString)();
// The page asks for a permission of this kind; returns the state the handlers left (-1: no handler).
typedef int(__cdecl* StandInRequestPermission)(int kind);
// The calls so far, one UTF-8 line each; copies at most `size` bytes with a terminator
// and returns the length of the whole text.
typedef int(__cdecl* StandInCallLog)(char* buffer, int size);
// Objects of the stand-in (environment, controller, web view, event arguments) still referenced.
typedef int(__cdecl* StandInLiveObjects)();
// Handlers of the caller the stand-in still holds (held completions, event handlers).
typedef int(__cdecl* StandInHandlersHeld)();
}
