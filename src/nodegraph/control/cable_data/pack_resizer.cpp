#include "nodegraph/control/cable_data/pack_resizer.h"

#include <cmath>

namespace vantra::control
{

const juce::Identifier& pack_resizer::getStaticId()
{
    static const juce::Identifier id ("pack_resizer");
    return id;
}

pack_resizer::pack_resizer()
    : no_processing (getStaticId())
{
    // Asked once here: JUCE's own test for the message thread takes a mutex, which the audio
    // thread must not.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        messageThread = mm->getCurrentMessageThread();
}

pack_resizer::~pack_resizer()
{
    cancelPendingUpdate();
}

void pack_resizer::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<pack_resizer> b (*this, list);
    b.add<0> ("NumSliders", 0.0f, 128.0f, 0.0f, 1.0f, 1.0f);
}

int pack_resizer::getNumSlidersFor (double x) noexcept
{
    if (std::isnan (x))
        return -1;

    // The default rounding mode rounds halves to the even neighbour (2.5 gives 2).
    const auto n = (int) std::nearbyint (juce::jlimit (-1.0, (double) maxNumSliders + 1.0, x));
    return n < 2 ? 1 : juce::jmin (n, maxNumSliders);
}

void pack_resizer::setNumSliders (double x) noexcept
{
    const int n = getNumSlidersFor (x);

    if (n < 1)
        return;

    if (messageThread != nullptr && juce::Thread::getCurrentThreadId() == messageThread)
    {
        resize (n);
        return;
    }

    postedCount.store (n);
    triggerAsyncUpdate();
}

void pack_resizer::handleAsyncUpdate()
{
    resize (postedCount.load());
}

void pack_resizer::resize (int numSliders)
{
    // The pack takes the write side of its lock for the exchange of its values itself.
    if (auto* pack = dynamic_cast<kobu::SliderPackData*> (getExternalData().obj))
        pack->setNumSliders (numSliders);
}

} // namespace vantra::control
