// The editor cases in our VST3, CLAP and LV2 hosts.

#include "ClapEditor.hpp"
#include "EditorCases.hpp"
#include "Lv2Editor.hpp"
#include "Vst3Editor.hpp"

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

} // namespace
} // namespace rotanova::hosts
