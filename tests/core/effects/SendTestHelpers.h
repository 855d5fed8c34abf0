#pragma once

// A module that holds other modules as its children, as the root of the send tests.

#include "EffectTestHelpers.h"

#include "core/effects/SendContainer.h"
#include "core/effects/SendEffect.h"

namespace kobu::test
{

/** A module that holds other modules as its children, in order. */
class SendTestGroup : public Processor
{
public:
    SendTestGroup (MainController* mc, const juce::String& id) : Processor (mc, id, 1) {}

    juce::Identifier getType() const override                   { return "SendTestGroup"; }
    juce::String getDescription() const override                { return "a test group"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return children[index]; }
    const Processor* getChildProcessor (int index) const override { return children[index]; }
    int getNumChildProcessors() const override                  { return children.size(); }

    template <typename ProcessorType>
    ProcessorType* add (ProcessorType* p)
    {
        children.add (p);
        p->setParentProcessor (this);
        return p;
    }

    juce::OwnedArray<Processor> children;
};

} // namespace kobu::test
