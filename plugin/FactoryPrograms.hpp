#pragma once
// The factory programs: the default song and every drum and melodic preset of the page's
// library applied to it. The page's own code writes them at build time
// (page/factory-programs.mjs), so each holds exactly what the page sends the plug-in for it.

#include <cstdint>

namespace rotanova {

constexpr uint32_t kFactoryProgramParameters = 100;

struct FactoryProgram {
    const char* kind; // "default", "drums" or "melodic"
    const char* group; // the preset's group in the page's menu ("" for the default)
    const char* name; // as the page names the preset
    const char* asciiName; // the same in plain ASCII ("Bembe", "Tresillo - Clave")
    const char* engineDocument; // plain text, as the page writes it
    const char* uiState; // the "ui" state value: base64 of the page's settings document
    float parameterValues[kFactoryProgramParameters]; // as the page sends them (outputs 0)
};

uint32_t factoryProgramCount();
// Null for an index past the end.
const FactoryProgram* factoryProgram(uint32_t index);

} // namespace rotanova
