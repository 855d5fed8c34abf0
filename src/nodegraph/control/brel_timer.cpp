/*
 * Turns the node's mode text into an index that decides what each tick returns. The binding done
 * by initialise() routes mode changes through setMode(), which stores the index that reset() and
 * tickValue() read. Toggle states are kept per voice and return to 0 on a reset or on entering
 * that mode.
 */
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
    // The order must match the Mode enum, because setMode() uses a position in this list as the
    // mode index.
    static const juce::StringArray names { "Ping", "Toggle", "Random", "Custom" };
    return names;
}

void brel_timer::initialise (void* owner)
{
    auto* o = static_cast<ObjectWithValueTree*> (owner);
    ownerNode = dynamic_cast<NodeBase*> (o);

    mode.initialise (o);
    mode.setCallback ([this] (juce::Identifier, juce::var v) { setMode (v.toString()); }, true);
}

void brel_timer::setMode (const juce::String& modeText)
{
    // An unknown text gives -1, which tickValue() answers with 0.0.
    modeIndex = getModeNames().indexOf (modeText);

    if (auto* n = ownerNode.get())
        if (auto* network = n->getRootNetwork())
            network->clearErrors (n, Error::numErrorCodes);

    if (modeIndex == Toggle)
        resetToggles();
}

std::unique_ptr<OptionalBrelSource::BrelTestBase> brel_timer::makeTester() const
{
    return std::make_unique<Tester<DummyCallbackHandler>>();
}

void brel_timer::attach (NodeBase* n)
{
    // The cast comes before the conversion to void*, since initialise() casts back to exactly this
    // type.
    if (n != nullptr)
        initialise (static_cast<ObjectWithValueTree*> (n));
}

juce::Identifier brel_timer::typeId() const
{
    static const juce::Identifier id ("timer");
    return id;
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
            // With several voices in scope each one flips, and the last one visited supplies the
            // result.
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
