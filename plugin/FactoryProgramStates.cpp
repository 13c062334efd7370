#include "FactoryProgramStates.hpp"

#include "EngineDocument.hpp"
#include "FactoryPrograms.hpp"

#include <memory>

namespace rotanova {

namespace {

struct ParsedPrograms {
    std::unique_ptr<EngineState[]> states;
    uint32_t count = 0;

    ParsedPrograms()
        : states(new EngineState[factoryProgramCount()])
        , count(factoryProgramCount())
    {
        // A document the reader rejects would leave that program at the defaults; the
        // tests hold every program's document against the reader.
        for (uint32_t i = 0; i < count; ++i)
            parseEngineDocument(factoryProgram(i)->engineDocument, states[i]);
    }
};

const ParsedPrograms& parsedPrograms()
{
    static const ParsedPrograms programs;
    return programs;
}

} // namespace

void prepareFactoryProgramStates() { parsedPrograms(); }

const EngineState* factoryProgramState(uint32_t index)
{
    const ParsedPrograms& programs = parsedPrograms();
    return index < programs.count ? &programs.states[index] : nullptr;
}

} // namespace rotanova
