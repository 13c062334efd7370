// The hand-written WebView2 declarations put every method we call in the vtable slot
// Microsoft's IDL gives it (IUnknown's three first). The numbers below are counted
// from the IDL, independently of the placeholders in the header: a placeholder lost or
// added in an edit moves a method, and a moved method calls the wrong function of the
// runtime.

#include "WebView2Interfaces.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace rotanova::webview2;

namespace {

// The vtable slot of a virtual member function: under the Itanium C++ ABI (mingw-w64's
// g++), a pointer to a virtual member holds 1 + the slot's byte offset.
template <typename Method> long slotOf(Method method)
{
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t), "a pointer to member of the Itanium ABI");
    std::ptrdiff_t words[2];
    std::memcpy(words, &method, sizeof words);
    EXPECT_EQ(words[0] % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual function";
    EXPECT_EQ(words[1], 0) << "not at the start of the object";
    return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

TEST(WebView2Declarations, MethodsSitInTheSlotsOfTheIdl)
{
    EXPECT_EQ(slotOf(&ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2Environment::CreateCoreWebView2Controller), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::Invoke), 3);

    EXPECT_EQ(slotOf(&ICoreWebView2Controller::put_IsVisible), 4);
    EXPECT_EQ(slotOf(&ICoreWebView2Controller::put_Bounds), 6);
    EXPECT_EQ(slotOf(&ICoreWebView2Controller::put_ZoomFactor), 8);
    EXPECT_EQ(slotOf(&ICoreWebView2Controller::Close), 24);
    EXPECT_EQ(slotOf(&ICoreWebView2Controller::get_CoreWebView2), 25);

    EXPECT_EQ(slotOf(&ICoreWebView2::Navigate), 5);
    EXPECT_EQ(slotOf(&ICoreWebView2::add_PermissionRequested), 23);
    EXPECT_EQ(slotOf(&ICoreWebView2::remove_PermissionRequested), 24);
    EXPECT_EQ(slotOf(&ICoreWebView2::AddScriptToExecuteOnDocumentCreated), 27);
    EXPECT_EQ(slotOf(&ICoreWebView2::ExecuteScript), 29);
    EXPECT_EQ(slotOf(&ICoreWebView2::add_WebMessageReceived), 34);
    EXPECT_EQ(slotOf(&ICoreWebView2::remove_WebMessageReceived), 35);

    EXPECT_EQ(slotOf(&ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::Invoke), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2WebMessageReceivedEventHandler::Invoke), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString), 5);
    EXPECT_EQ(slotOf(&ICoreWebView2PermissionRequestedEventHandler::Invoke), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2PermissionRequestedEventArgs::get_PermissionKind), 4);
    EXPECT_EQ(slotOf(&ICoreWebView2PermissionRequestedEventArgs::put_State), 7);

    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments), 3);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::put_AdditionalBrowserArguments), 4);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::get_Language), 5);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::put_Language), 6);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion), 7);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion), 8);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount), 9);
    EXPECT_EQ(slotOf(&ICoreWebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount), 10);
}

TEST(WebView2Declarations, InterfaceIdsAreThoseOfTheIdl)
{
    // As the IDL writes them; compared through the system's own parser.
    const struct {
        const IID& iid;
        const wchar_t* text;
    } cases[] = {
        {IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, L"{4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}"},
        {IID_ICoreWebView2Environment, L"{b96d755e-0319-4e92-a296-23436f46a1fc}"},
        {IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, L"{6c4819f3-c9b7-4260-8127-c9f5bde7f68c}"},
        {IID_ICoreWebView2Controller, L"{4d00c0d1-9434-4eb6-8078-8697a560334f}"},
        {IID_ICoreWebView2, L"{76eceacb-0462-4d94-ac83-423a6793775e}"},
        {IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
         L"{b99369f3-9b11-47b5-bc6f-8e7895fcea17}"},
        {IID_ICoreWebView2WebMessageReceivedEventHandler, L"{57213f19-00e6-49fa-8e07-898ea01ecbd2}"},
        {IID_ICoreWebView2WebMessageReceivedEventArgs, L"{0f99a40c-e962-4207-9e92-e3d542eff849}"},
        {IID_ICoreWebView2PermissionRequestedEventHandler, L"{15e1c6a3-c72a-4df3-91d7-d097fbec6bfd}"},
        {IID_ICoreWebView2PermissionRequestedEventArgs, L"{973ae2ef-ff18-4894-8fb2-3c758f046810}"},
        {IID_ICoreWebView2EnvironmentOptions, L"{2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5}"},
    };
    for (const auto& c : cases) {
        IID parsed = {};
        ASSERT_EQ(IIDFromString(c.text, &parsed), S_OK);
        EXPECT_TRUE(IsEqualIID(parsed, c.iid)) << "IID " << std::string(c.text, c.text + wcslen(c.text));
    }
}

} // namespace
