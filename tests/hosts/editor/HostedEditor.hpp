#pragma once
// What a test host offers the editor cases: the plug-in's editor attached to a window
// of the host's on an X server, the host's event loop turned by hand, automation the
// host plays, and closing the editor as the host does when its window goes.

#include "HostedPlugin.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rotanova::hosts {

class HostedEditor {
public:
    virtual ~HostedEditor() = default;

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
};

using HostedEditorFactory = std::unique_ptr<HostedEditor> (*)(std::string& error);

} // namespace rotanova::hosts
