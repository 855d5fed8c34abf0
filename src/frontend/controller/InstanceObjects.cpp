/*
 * Creates and releases the objects that one instance keeps.
 */
#include "frontend/controller/InstanceObjects.h"

#include "frontend/controller/LearnTarget.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "scripting/dsp/DspFactoryLibraryLoader.h"


namespace kobu
{

InstanceObjects::InstanceObjects()
    : learnTarget (std::make_unique<LearnTarget>()),
      scriptComponentSelection (std::make_unique<ScriptComponentSelection>()),
      dspLibraries (new DspFactory::LibraryLoader (nullptr))
{
}

// Defined here, where the types that the header only forward-declares are complete, as unique_ptr
// needs.
InstanceObjects::~InstanceObjects() = default;

void InstanceObjects::releaseInstanceObjects()
{
    // From here getScriptComponentSelection() must not be called: it dereferences the pointer
    // unchecked.
    scriptComponentSelection.reset();
    learnTarget.reset();
    neuralNetworks = nullptr;
    globalRoutingManager = nullptr;
    dspLibraries = nullptr;
}

} // namespace kobu
