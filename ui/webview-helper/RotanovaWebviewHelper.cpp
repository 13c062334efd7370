// rotanova-webview: shows the editor page for one editor window. The editor starts it
// with the parent window's X11 id and the size in native pixels, and talks to it over a
// socket on standard input (frames of HelperFrames.hpp). It builds an undecorated GTK
// window with a WebKit view, moves that window into the parent, injects the bridge
// scripts at document start and loads the page. It quits when the socket closes or the
// parent window goes away.
//
// The view shows the page and nothing else: the page's first document is the only
// navigation it lets through (every later one, every new window and every download is
// refused), it takes no drops, and only the page's document reaches the editor: the
// message handler lives in a script world of its own, which the page's main world, its
// frames and other documents cannot reach, and a message counts only while the page's
// document is the one shown.
//
// ROTANOVA_WEBVIEW_TRACE names a file to which the helper appends what it sees (page
// messages, and for each script whether the page's function was there to call): tests
// read it to follow the bridge through a real web engine.

#include "HelperFrames.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>

namespace {

using rotanova::helperframes::FrameReader;
namespace frames = rotanova::helperframes;

// The script world that holds the message handler; the page's own scripts run in
// another (the main world) and never see it.
constexpr char kBridgeWorld[] = "rotanova-bridge";

// Gives the page a window.chrome.webview.postMessage like other engines'. It hands the
// text to the bridge world as an event on the page's own document.
constexpr char kPostMessageScript[]
    = "window.chrome = window.chrome || {};"
      "window.chrome.webview = { postMessage: (function(){"
      " var dispatch = EventTarget.prototype.dispatchEvent, Message = CustomEvent, page = document;"
      " return function(m){ dispatch.call(page, new Message('rotanova-message', { detail: m })); };"
      "})() };";

// In the bridge world of the top frame: passes the page document's messages on to the
// handler. Values other than strings arrive here as null or as themselves and are
// dropped on the native side.
constexpr char kBridgeWorldScript[]
    = "(function(){"
      " var handler = window.webkit.messageHandlers.rotanova;"
      " document.addEventListener('rotanova-message', function(event){ handler.postMessage(event.detail); });"
      "})();";

struct Helper {
    Window parent = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    FrameReader reader;
    std::vector<std::string> initialScripts;
    GdkEvent* lastPress = nullptr;
    std::string dragPath;
    FILE* trace = nullptr;
    bool pageAdmitted = false; // the page's first navigation has been let through
    int documentsShown = 0; // documents committed in the main frame
};

Helper helper;

void traceLine(const std::string& line)
{
    if (helper.trace == nullptr)
        return;
    std::fprintf(helper.trace, "%s\n", line.c_str());
    std::fflush(helper.trace);
}

// "time NAME MICROSECONDS" on the system's monotonic clock, which the editor's process
// shares: a start-up measurement lines these up with the moment the editor was created.
void traceTime(const char* name, gint64 monotonic = g_get_monotonic_time())
{
    if (helper.trace != nullptr)
        traceLine(std::string("time ") + name + " " + std::to_string(monotonic));
}

// Traced runs only: when the page has run its script, two animation frames later (the
// first frame with the page's own content has been drawn), the page's times since its
// navigation began, and its time origin on the wall clock.
constexpr char kFirstPaintScript[] = "window.__rotanovaFirstPaint = new Promise(function (done) {"
                                     "  addEventListener('DOMContentLoaded', function () {"
                                     "    var parsed = performance.now();"
                                     "    requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                     "      done([performance.timeOrigin, parsed, performance.now()].join(' '));"
                                     "    }); });"
                                     "  });"
                                     "});";

void onFirstPaint(GObject* source, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr)
        g_error_free(error);
    if (value == nullptr)
        return;
    gchar* text = jsc_value_to_string(value);
    double origin = 0, parsed = 0, painted = 0;
    if (text != nullptr && std::sscanf(text, "%lf %lf %lf", &origin, &parsed, &painted) == 3) {
        // The page's wall-clock times, moved onto the monotonic clock.
        const gint64 offset = g_get_real_time() - g_get_monotonic_time();
        const auto onMonotonic
            = [&](double pageMs) { return static_cast<gint64>((origin + pageMs) * 1000.0) - offset; };
        traceTime("page-navigation-start", onMonotonic(0));
        traceTime("page-script-done", onMonotonic(parsed));
        traceTime("page-first-paint", onMonotonic(painted));
    }
    g_free(text);
    g_object_unref(value);
}

// Start-up times for the trace: the document committed, loaded and first painted.
void onLoadTraced(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        traceTime("page-committed");
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    traceTime("page-loaded");
    const char body[] = "return await window.__rotanovaFirstPaint;";
    webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, onFirstPaint,
                                                   nullptr);
}

// One line per entry in the trace: line breaks inside a message become "\n".
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

void sendFrame(char kind, const std::string& payload)
{
    const std::string frame = frames::encodeFrame(kind, payload);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t sent = ::send(0, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            gtk_main_quit();
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

// The text of a trace line about an address (a data URL may be very long).
std::string shortAddress(const char* uri) { return oneLine(std::string(uri != nullptr ? uri : "").substr(0, 160)); }

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    // The first document of the main frame is the page's; no other may talk to the editor.
    if (helper.documentsShown != 1)
        return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Only strings are messages; anything else the page posts is dropped.
    if (!jsc_value_is_string(value))
        return;
    gchar* text = jsc_value_to_string(value);
    const std::string message = text != nullptr ? text : "";
    g_free(text);
    traceLine("message " + oneLine(message));
    if (message == "plugin hello")
        traceTime("page-hello");
    sendFrame(frames::kPageMessage, message);
}

void onScriptDone(GObject* source, GAsyncResult* result, gpointer data)
{
    std::string* script = static_cast<std::string*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // The calls are "typeof(f) === 'function' && f(...)": false when the page had no f yet.
    const char* outcome = "error";
    if (value != nullptr) {
        outcome = jsc_value_is_boolean(value) && !jsc_value_to_boolean(value) ? "skipped" : "called";
        g_object_unref(value);
    }
    if (error != nullptr)
        g_error_free(error);
    traceLine(std::string("script ") + outcome + " " + oneLine(script->substr(0, 160)));
    delete script;
}

void runScript(const std::string& script)
{
    if (helper.trace != nullptr) {
        webkit_web_view_evaluate_javascript(helper.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, onScriptDone, new std::string(script));
    } else {
        webkit_web_view_evaluate_javascript(helper.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    // The page may read the clipboard without asking; everything else gets WebKit's default.
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        webkit_permission_request_allow(request);
        return TRUE;
    }
    return FALSE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Only the page's own document gets this far; what the view cannot show would
        // become a download.
        WebKitResponsePolicyDecision* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_use(decision);
        } else {
            traceLine(
                "refused download "
                + shortAddress(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response))));
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The view's first navigation is the page's load: nothing else exists before it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !helper.pageAdmitted) {
        helper.pageAdmitted = true;
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    traceLine(std::string(newWindow ? "refused new window " : "refused navigation ") + shortAddress(uri));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open and the like: no second view is ever made.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer)
{
    traceLine("refused new window "
              + shortAddress(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))));
    return nullptr;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    traceLine("refused download " + shortAddress(webkit_uri_request_get_uri(webkit_download_get_request(download))));
    webkit_download_cancel(download);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        ++helper.documentsShown;
}

gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer)
{
    // Kept so that a drag the page asks for can start from the press that began it.
    if (helper.lastPress != nullptr)
        gdk_event_free(helper.lastPress);
    helper.lastPress = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
    return FALSE;
}

void onDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    gchar* uri = g_filename_to_uri(helper.dragPath.c_str(), nullptr, nullptr);
    if (uri == nullptr)
        return;
    gchar* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(data, uris);
    g_free(uri);
}

void startDrag(const std::string& path)
{
    helper.dragPath = path;
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_drag_begin_with_coordinates(helper.window, targets, GDK_ACTION_COPY, 1, helper.lastPress, -1, -1);
    gtk_target_list_unref(targets);
    traceLine("drag " + oneLine(path));
}

void createView(const std::string& url)
{
    helper.content = webkit_user_content_manager_new();
    std::vector<std::string> scripts;
    scripts.push_back(kPostMessageScript);
    if (helper.trace != nullptr)
        scripts.push_back(kFirstPaintScript);
    scripts.insert(scripts.end(), helper.initialScripts.begin(), helper.initialScripts.end());
    for (const std::string& source : scripts) {
        WebKitUserScript* script
            = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(helper.content, script);
        webkit_user_script_unref(script);
    }
    WebKitUserScript* bridge
        = webkit_user_script_new_for_world(kBridgeWorldScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(helper.content, bridge);
    webkit_user_script_unref(bridge);
    g_signal_connect(helper.content, "script-message-received::rotanova", G_CALLBACK(onScriptMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler_in_world(helper.content, "rotanova", kBridgeWorld);

    // Nothing of the page's web data outlives the editor: no disk cache, cookies or site data
    // in the user's folders (the page keeps its settings through the plug-in).
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    helper.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", helper.content, nullptr));
    g_object_unref(context);
    WebKitSettings* settings = webkit_web_view_get_settings(helper.view);
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // The page is a still picture with a moving hand: drawn in software it needs no GL set-up,
    // which took the web engine most of its start-up (seen: about 40 % less CPU to the first
    // frame), and does not depend on the graphics driver of the host's machine.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Page pixels are logical pixels: at a display scale of 2 the page is drawn twice as large.
    webkit_web_view_set_zoom_level(helper.view, helper.scale);
    g_signal_connect(helper.view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
    g_signal_connect(helper.view, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
    g_signal_connect(helper.view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(helper.view, "create", G_CALLBACK(onCreate), nullptr);
    g_signal_connect(helper.view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(webkit_web_view_get_context(helper.view), "download-started", G_CALLBACK(onDownloadStarted),
                     nullptr);
    // WebKit opens a link, an address or an HTML file dropped on a page that does not
    // take drops itself; the page takes none, so the view is no drop target at all.
    gtk_drag_dest_unset(GTK_WIDGET(helper.view));
    if (helper.trace != nullptr)
        g_signal_connect(helper.view, "load-changed", G_CALLBACK(onLoadTraced), nullptr);

    helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(helper.window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(helper.window), helper.width, helper.height);
    gtk_container_add(GTK_CONTAINER(helper.window), GTK_WIDGET(helper.view));
    g_signal_connect(helper.window, "drag-data-get", G_CALLBACK(onDragDataGet), nullptr);
    g_signal_connect(helper.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_realize(helper.window);

    GdkWindow* gdkWindow = gtk_widget_get_window(helper.window);
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    gdk_x11_display_error_trap_push(gdkDisplay);
    XReparentWindow(display, GDK_WINDOW_XID(gdkWindow), helper.parent, 0, 0);
    gtk_widget_show_all(helper.window);
    XSync(display, False);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
        // The parent is not (or no longer) a window: there is nothing to show the page in.
        gtk_main_quit();
        return;
    }

    traceTime("view-created");
    webkit_web_view_load_uri(helper.view, url.c_str());
    traceLine("loading");
}

void resize(const std::string& size)
{
    int width = 0, height = 0;
    if (std::sscanf(size.c_str(), "%d %d", &width, &height) != 2 || width <= 0 || height <= 0
        || helper.window == nullptr)
        return;
    gtk_window_resize(GTK_WINDOW(helper.window), width, height);
}

void handleFrame(char kind, const std::string& payload)
{
    switch (kind) {
    case frames::kInitialScript:
        helper.initialScripts.push_back(payload);
        break;
    case frames::kLoad:
        if (helper.view == nullptr)
            createView(payload);
        break;
    case frames::kRunScript:
        if (helper.view != nullptr)
            runScript(payload);
        break;
    case frames::kResize:
        resize(payload);
        break;
    case frames::kDragFile:
        if (helper.window != nullptr)
            startDrag(payload);
        break;
    default:
        break;
    }
}

gboolean onSocket(GIOChannel*, GIOCondition, gpointer)
{
    char buffer[65536];
    const ssize_t got = ::recv(0, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR)
        return TRUE;
    if (got <= 0) {
        // The editor closed: nothing left to show.
        gtk_main_quit();
        return FALSE;
    }
    helper.reader.append(buffer, static_cast<std::size_t>(got));
    char kind = 0;
    std::string payload;
    while (helper.reader.next(kind, payload))
        handleFrame(kind, payload);
    if (helper.reader.broken()) {
        gtk_main_quit();
        return FALSE;
    }
    return TRUE;
}

gboolean checkParent(gpointer)
{
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    const Status alive = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), helper.parent, &attributes);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    if (alive == 0 || failed) {
        gtk_main_quit();
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PARENT-WINDOW WIDTH HEIGHT SCALE-PER-MILLE (started by the Rotanova editor)\n",
                     argv[0]);
        return 2;
    }
    helper.parent = static_cast<Window>(std::strtoull(argv[1], nullptr, 10));
    helper.width = std::atoi(argv[2]);
    helper.height = std::atoi(argv[3]);
    const int scalePerMille = std::atoi(argv[4]);
    if (helper.parent == 0 || helper.width <= 0 || helper.height <= 0 || scalePerMille < 100 || scalePerMille > 10000)
        return 2;
    helper.scale = scalePerMille / 1000.0;

    if (const char* tracePath = std::getenv("ROTANOVA_WEBVIEW_TRACE"))
        helper.trace = std::fopen(tracePath, "a");
    traceTime("helper-started");

    // The page is drawn in software (see createView), so WebKit's probe of the GPU's buffer
    // sharing only costs: it set up EGL before the web process could start (about 200 ms of
    // the editor's first paint). Without it WebKit hands the pictures over in shared memory,
    // the path it falls back to anyway where that sharing fails. A value the user set wins.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // The parent is an X11 window, so the view must be one too, also in a Wayland session.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv))
        return 1;
    traceTime("gtk-ready");

    GIOChannel* channel = g_io_channel_unix_new(0);
    g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onSocket, nullptr);
    g_timeout_add(500, checkParent, nullptr);

    gtk_main();
    traceLine("quit");
    return 0;
}
