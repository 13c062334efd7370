#pragma once
// What a test host offers the editor cases: the plug-in's editor attached to a window
// of the host's on an X server, the host's event loop turned by hand, automation the
// host plays, and closing the editor as the host does when its window goes.

#include "HostedPlugin.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rotanova::hosts {

struct AreaSize {
    unsigned width = 0;
    unsigned height = 0;
};

// How a host answers the editor's request for another size: the area it gives (not
// necessarily the one asked for), or nothing when it ignores the request.
using SizeAnswer = std::function<std::optional<AreaSize>(AreaSize asked)>;

class HostedEditor {
public:
    virtual ~HostedEditor() = default;

    // The host answers size requests with `answer` (by default it follows them). When it
    // gives an area it makes its own window that size with `resizeArea` and then tells the
    // editor, on its next turn of the event loop, the way the format does.
    void answerSizeRequests(SizeAnswer answer, std::function<void(AreaSize)> resizeArea)
    {
        answer_ = std::move(answer);
        resizeArea_ = std::move(resizeArea);
    }
    // The sizes the editor asked for so far, in order.
    const std::vector<AreaSize>& sizeRequests() const { return sizeRequests_; }

    // The plug-in instance behind the editor, activated.
    virtual HostedPlugin& plugin() = 0;

    // Creates the editor in `x11Parent` and shows it; false, with the reason, when refused.
    virtual bool open(unsigned long x11Parent, std::string& error) = 0;

    // The timers the editor registered with the host's run loop.
    virtual size_t timers() const = 0;

    // One turn of the host's event loop: every registered timer once, and the
    // main-thread calls the plug-in asked for.
    virtual void runHostLoopOnce() = 0;

    // A parameter value the host plays as automation: the processor gets it, and the
    // host passes it on to the editor the way the format does.
    virtual void automate(uint32_t index, float value) = 0;

    // The host loads a factory program (HostedPlugin::loadProgram) and shows the editor
    // what changed the way the format does. Returns false when the host call failed.
    virtual bool loadProgram(uint32_t index) = 0;

    // The window settings the plug-in would save into the project now (its "ui" state).
    virtual std::string savedWindowSettings() = 0;

    // Closes and destroys the editor.
    virtual void close() = 0;

protected:
    // A request from the editor: whether the host grants an area.
    bool takeSizeRequest(AreaSize asked)
    {
        sizeRequests_.push_back(asked);
        std::optional<AreaSize> given = answer_ ? answer_(asked) : asked;
        if (given)
            granted_ = given;
        return given.has_value();
    }
    // The area granted since the last turn of the event loop, with the host's window made
    // that size; the caller tells the editor.
    std::optional<AreaSize> takeGrantedArea()
    {
        std::optional<AreaSize> given = std::exchange(granted_, std::nullopt);
        if (given && resizeArea_)
            resizeArea_(*given);
        return given;
    }

private:
    SizeAnswer answer_;
    std::function<void(AreaSize)> resizeArea_;
    std::optional<AreaSize> granted_;
    std::vector<AreaSize> sizeRequests_;
};

using HostedEditorFactory = std::unique_ptr<HostedEditor> (*)(std::string& error);

} // namespace rotanova::hosts
