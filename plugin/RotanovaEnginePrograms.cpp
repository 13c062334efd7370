// Loading a factory program: the hand-over of a ready setting, safe from any thread.

#include "RotanovaEngine.hpp"

#include "FactoryProgramStates.hpp"
#include "FactoryPrograms.hpp"

namespace rotanova {

void RotanovaEngine::loadProgram(uint32_t index)
{
    const EngineState* state = factoryProgramState(index);
    if (state == nullptr)
        return;
    // Hosts read the parameters back as soon as the program is loaded: from then on the
    // program's values are the host's.
    storeParameterValues(*state);
    for (auto& set : hostSet_)
        set.store(false, std::memory_order_relaxed);
    uiProgram_.store(static_cast<int32_t>(index), std::memory_order_release);
    programRequest_.store(static_cast<int32_t>(index), std::memory_order_release);
    // Main-thread callers usually get the lock at once; otherwise the audio thread (or the
    // next state read or write) settles the request.
    if (stateLock_.try_lock()) {
        settleProgramRequestLocked();
        stateLock_.unlock();
    }
}

// With stateLock held: a requested program becomes the incoming and published setting,
// exactly as an accepted "engine" document does.
bool RotanovaEngine::settleProgramRequestLocked()
{
    const int32_t program = programRequest_.exchange(-1, std::memory_order_acq_rel);
    const EngineState* state = program >= 0 ? factoryProgramState(static_cast<uint32_t>(program)) : nullptr;
    if (state == nullptr)
        return false;
    incomingState_ = *state;
    publishedState_ = *state;
    statePending_.store(true, std::memory_order_release);
    return true;
}

} // namespace rotanova
