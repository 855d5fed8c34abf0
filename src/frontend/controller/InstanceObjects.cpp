#include "frontend/controller/InstanceObjects.h"

#include "frontend/controller/LearnTarget.h"
#include "frontend/controller/ScriptComponentSelection.h"


namespace kobu
{

InstanceObjects::InstanceObjects()
    : learnTarget (std::make_unique<LearnTarget>()),
      scriptComponentSelection (std::make_unique<ScriptComponentSelection>())
{
}

InstanceObjects::~InstanceObjects() = default;

void InstanceObjects::releaseInstanceObjects()
{
    scriptComponentSelection.reset();
    learnTarget.reset();
    neuralNetworks = nullptr;
    globalRoutingManager = nullptr;
}

} // namespace kobu
