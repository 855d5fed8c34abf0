#include "nodegraph/control/brel_timer.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra::control
{

brel_timer::brel_timer() = default;

brel_timer::~brel_timer()
{
    masterReference.clear();
}

const juce::StringArray& brel_timer::getModeNames()
{
    static const juce::StringArray names { "Ping", "Toggle", "Random", "Custom" };
    return names;
}

void brel_timer::initialise (void* ownerNode)
{
    auto* o = static_cast<ObjectWithValueTree*> (ownerNode);
    node = dynamic_cast<NodeBase*> (o);

    mode.initialise (o);
    mode.setCallback ([this] (juce::Identifier, juce::var v) { setMode (v.toString()); }, true);
}

void brel_timer::setMode (const juce::String& modeText)
{
    modeIndex = getModeNames().indexOf (modeText);

    if (auto* n = node.get())
        if (auto* network = n->getRootNetwork())
            network->clearErrors (n, Error::numErrorCodes);

    if (modeIndex == Toggle)
        resetToggles();
}

void brel_timer::reset() noexcept
{
    if (modeIndex == Toggle)
        resetToggles();
}

double brel_timer::tickValue() noexcept
{
    switch (modeIndex)
    {
        case Ping:
            return 1.0;

        case Toggle:
        {
            double last = 0.0;
            toggles.forEach ([&last] (double& t) { t = 1.0 - t; last = t; });
            return last;
        }

        case Random:
            return juce::Random::getSystemRandom().nextDouble();

        default:
            return 0.0;
    }
}

} // namespace vantra::control
