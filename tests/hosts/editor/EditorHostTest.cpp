// The editor cases in our VST3, CLAP and LV2 hosts, and what LV2 hosts do to a UI's
// entry points that the others cannot.

#include "ClapEditor.hpp"
#include "EditorCases.hpp"
#include "Lv2Editor.hpp"
#include "Vst3Editor.hpp"

#include <lv2/options/options.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace rotanova::hosts {
namespace {

std::unique_ptr<HostedEditor> createVst3Editor(std::string& error)
{
    std::shared_ptr<Vst3Module> module = Vst3Module::open(vst3BundlePath(), error);
    if (module == nullptr)
        return nullptr;
    std::unique_ptr<Vst3Plugin> plugin = Vst3Plugin::create(module, error);
    return plugin != nullptr ? std::make_unique<Vst3Editor>(std::move(plugin)) : nullptr;
}

std::unique_ptr<HostedEditor> createClapEditor(std::string& error)
{
    std::shared_ptr<ClapModule> module = ClapModule::open(clapModulePath(), error);
    if (module == nullptr)
        return nullptr;
    std::unique_ptr<ClapPlugin> plugin = ClapPlugin::create(module, error);
    return plugin != nullptr ? std::make_unique<ClapEditor>(std::move(plugin)) : nullptr;
}

std::unique_ptr<HostedEditor> createLv2Editor(std::string& error)
{
    std::unique_ptr<Lv2Plugin> plugin = Lv2Plugin::create(lv2BundlePath(), error);
    return plugin != nullptr ? std::make_unique<Lv2Editor>(std::move(plugin)) : nullptr;
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorInHost,
                         testing::Values(EditorFormat{"VST3", createVst3Editor}, EditorFormat{"CLAP", createClapEditor},
                                         EditorFormat{"LV2", createLv2Editor}),
                         editorFormatName);

// What the UI module prints on standard output while `run` runs.
template <typename Run> std::string standardOutputOf(Run run)
{
    std::fflush(stdout);
    char path[] = "/tmp/rotanova-stdout.XXXXXX";
    const int file = ::mkstemp(path);
    const int saved = ::dup(1);
    ::dup2(file, 1);
    run();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::string text;
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(file);
    ::unlink(path);
    return text;
}

class Lv2EditorEntryPoints : public EditorInHost { };

// Hosts call a UI's entry points with whatever handle they hold: suil clears its handle
// when the window goes and jalv then passes null to port_event; a host may also keep a
// handle past cleanup. The UI ignores both, whether the page has loaded or not, and the
// plug-in's MIDI output, which hosts hand to every UI, is taken without a word.
TEST_P(Lv2EditorEntryPoints, IgnoreANullHandleAndAClosedUiAndTakeThePluginsMidiQuietly)
{
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    auto& lv2 = static_cast<Lv2Editor&>(*editor_);
    const LV2UI_Descriptor* ui = lv2.descriptor();
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    const auto* show = static_cast<const LV2UI_Show_Interface*>(ui->extension_data(LV2_UI__showInterface));
    const auto* options = static_cast<const LV2_Options_Interface*>(ui->extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(idle, nullptr);
    const uint32_t ringHitsPort
        = static_cast<Lv2Plugin&>(editor_->plugin()).portOfParameter(ringParameter(0, kRingHits));
    const float value = 9.0f;
    LV2_Options_Option noOptions[1] = {};

    const std::string printed = standardOutputOf([&] {
        for (int i = 0; i < 50; ++i)
            lv2.passMidiOutputToUi(0x90, 36, 100);
    });
    EXPECT_EQ(printed.find("atom not handled"), std::string::npos) << "the UI printed:\n" << printed;

    const auto callWith = [&](LV2UI_Handle handle) {
        ui->port_event(handle, ringHitsPort, sizeof value, 0, &value);
        EXPECT_NE(idle->idle(handle), 0) << "a dead UI must tell the host it is closed";
        if (show != nullptr) {
            EXPECT_NE(show->show(handle), 0);
            EXPECT_NE(show->hide(handle), 0);
        }
        if (options != nullptr) {
            EXPECT_NE(options->get(handle, noOptions), 0u);
            EXPECT_NE(options->set(handle, noOptions), 0u);
        }
        ui->cleanup(handle);
    };
    callWith(nullptr);
    // The live UI is untouched by all that: it still turns.
    EXPECT_EQ(idle->idle(lv2.handle()), 0);

    // Closed while the page is still loading, then called again.
    editor_->close();
    callWith(lv2.closedHandle());
    callWith(nullptr);
    EXPECT_TRUE(runUntil([this] { return runningHelpers(tracePath_) == 0; }))
        << "the web view helper outlived the editor";
}

// A host that lets the UI reach the plug-in (instance and data access, as jalv does): the
// editor's states go straight to the plug-in's worker function and never through the
// event input and the host's worker, whose queue may be too small for them (jalv's holds
// 4 KB). Only the UI's hello to the plug-in takes the host's way.
TEST_P(Lv2EditorEntryPoints, WithInstanceAccessTheEditorsStatesGoStraightToThePlugin)
{
    auto& lv2 = static_cast<Lv2Editor&>(*editor_);
    lv2.offerInstanceAccess();
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    const std::string sent = "message setstate ui ";
    ASSERT_TRUE(runUntil([&] { return traceHas(sent); })) << "the page sent no window settings; trace:\n" << trace();
    // The last window settings the page sent (it sends them again when they change).
    const auto lastSent = [&] {
        const std::string text = trace();
        const size_t from = text.rfind(sent) + sent.size();
        return text.substr(from, text.find('\n', from) - from);
    };
    EXPECT_TRUE(runUntil([&] { return editor_->savedWindowSettings() == lastSent(); }))
        << "the plug-in holds window settings of " << editor_->savedWindowSettings().size() << " bytes, not the "
        << lastSent().size() << " the page sent";
    EXPECT_EQ(lv2.statesWrittenToHost(), std::vector<std::string>{"__dpf_ui_data__"});
    editor_->close();
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2EditorEntryPoints, testing::Values(EditorFormat{"LV2", createLv2Editor}),
                         editorFormatName);

} // namespace
} // namespace rotanova::hosts
