#include "scripting/processors/ScriptNetworkHolder.h"

#include "frontend/controller/MainController.h"
#include "networks/hosts/FrontendHostFactory.h"

namespace kobu
{

void ScriptNetworkHolder::addExtraFactories (vantra::DspNetwork& network)
{
    network.addFactory (new FrontendHostFactory (&network));
}

void ScriptNetworkHolder::reportNodeCreationFailure (const juce::String& message)
{
    if (auto* mc = getMainController())
        mc->getConsoleHandler().addConsoleMessage (message, MainController::CodeHandler::Error, dynamic_cast<Processor*> (this));
}

void ScriptNetworkHolder::updateModulationProperties (const vantra::modulation::ParameterProperties& properties,
                                                      const std::function<vantra::modulation::ParameterInitData (int)>& getInitData)
{
    if (extraModulationTargets != nullptr)
        extraModulationTargets->updateModulationProperties (properties, getInitData);
}

void ScriptNetworkHolder::activeNetworkChanged()
{
    if (auto* p = dynamic_cast<Processor*> (this))
        p->getDispatcher().setNumAttributes ((uint16_t) juce::jlimit (0, 0xffff, p->getNumAttributes()));
}

} // namespace kobu
