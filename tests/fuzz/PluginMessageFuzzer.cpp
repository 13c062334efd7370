// The editor's "plugin" message channel on any messages, through the real editor on
// the framework stand-in and the in-process web view: every call into the page keeps
// its values inside their literals (events as base64), the window stays within 8000
// pixels, files appear only in the two clip folders and as the storage file, dragged
// files come from the drag folder, and only the maker's addresses are opened.

#include "EditorHarness.hpp"
#include "EditorSandbox.hpp"
#include "FuzzCheck.hpp"
#include "PageScriptCheck.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using rotanova::fuzz::check;

namespace {

bool isBase64Text(const std::string& text)
{
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return false;
    return true;
}

// Messages separated by NUL bytes, at most 16.
std::vector<std::string> messagesOf(const uint8_t* data, size_t size)
{
    std::vector<std::string> messages(1);
    for (size_t i = 0; i < size && messages.size() <= 16; ++i) {
        if (data[i] == 0)
            messages.emplace_back();
        else
            messages.back() += static_cast<char>(data[i]);
    }
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    static fuzz::EditorSandbox sandbox;
    {
        testing::EditorHarness editor;
        for (const std::string& message : messagesOf(data, size))
            editor.post("plugin " + message);
        editor.tick(2);

        for (const std::string& script : editor.takeScripts()) {
            std::string key, value;
            const char* fault = fuzz::pageScriptFault(script, key, value);
            if (fault != nullptr)
                std::fprintf(stderr, "page call not well formed (%s): %s\n", fault, script.c_str());
            check(fault == nullptr, "calls into the page are well formed");
            if (!key.empty() && key != "ui")
                check(isBase64Text(value), "event values travel as base64");
        }
        check(editor.ui->getWidth() <= 8000 && editor.ui->getHeight() <= 8000, "the window stays within 8000 pixels");
        for (const std::string& dragged : editor.view()->draggedFiles)
            check(std::filesystem::path(dragged).parent_path() == sandbox.dragFolder(),
                  "dragged files come from the drag folder");
    }
    sandbox.checkWrittenPlaces();
    for (const std::string& link : sandbox.openedLinks())
        check(link.compare(0, sizeof ROTANOVA_MAKER_SITE - 1, ROTANOVA_MAKER_SITE) == 0,
              "only the maker's addresses are opened");
    sandbox.emptyClipFolders();
    return 0;
}
