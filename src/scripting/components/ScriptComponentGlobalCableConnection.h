#pragma once

#include "nodegraph/routing/CableTargetIcons.h"
#include "scripting/components/ScriptComponentHelpers.h"

namespace kobu::ScriptingApi
{

/** The component's end of a global cable. The component sends through it; a cable never
    drives the component.
*/
class ScriptComponent::GlobalCableConnection : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    explicit GlobalCableConnection (ScriptComponent& c) : owner (c) {}

    ~GlobalCableConnection() override
    {
        setCable (nullptr);
    }

    void setCable (Cable* newCable)
    {
        if (cable != nullptr)
            cable->removeTarget (this);

        cable = newCable;

        if (cable != nullptr)
            cable->addTarget (this);
    }

    juce::String getTargetId() const override
    {
        juce::String moduleId;

        if (auto* m = owner.getOwnerProcessor())
            moduleId = m->getId();

        return "Control: " + moduleId + "." + owner.getName().toString();
    }

    void sendValue (double) override                {}

    /** The cable symbol that the other cable ends show. */
    juce::Path getTargetIcon() const override       { return vantra::routing::CableTargetIcons::cable(); }

    Cable::Ptr cable;

private:
    ScriptComponent& owner;
};

} // namespace kobu::ScriptingApi
