/*
 * Keeps a list of the live test views, so that a test can find the one the editor made through
 * createWebView by its parent window. Views enter the list on construction and leave it on
 * destruction, so a pointer from forWindow lasts only as long as its view.
 */
#include "TestWebView.hpp"

#include <algorithm>

namespace rotanova {

namespace {

std::vector<TestWebView*>& liveViews()
{
    static std::vector<TestWebView*> views;
    return views;
}

} // namespace

bool TestWebView::failCreation = false;

TestWebView::TestWebView(const WebViewOptions& createdWith)
    : options(createdWith)
    , width(createdWith.width)
    , height(createdWith.height)
{
    liveViews().push_back(this);
}

TestWebView::~TestWebView()
{
    auto& views = liveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void TestWebView::resize(unsigned newWidth, unsigned newHeight)
{
    width = newWidth;
    height = newHeight;
    history.push_back("resize " + std::to_string(newWidth) + " " + std::to_string(newHeight));
}

void TestWebView::poll()
{
    // Taken out before the calls: a message posted by a handler waits for the next poll and cannot
    // disturb this loop.
    std::vector<std::string> messages;
    messages.swap(pending_);
    for (const std::string& text : messages)
        options.onMessage(text);
}

TestWebView* TestWebView::forWindow(std::uintptr_t window)
{
    // With several views on one window, the oldest wins, as the list keeps the order of creation.
    for (TestWebView* view : liveViews()) {
        if (view->options.parentWindow == window)
            return view;
    }
    return nullptr;
}

std::unique_ptr<WebView> createWebView(const WebViewOptions& options)
{
    if (TestWebView::failCreation)
        return nullptr;
    return std::make_unique<TestWebView>(options);
}

} // namespace rotanova
