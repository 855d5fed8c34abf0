#include "modules/effects/SlotFX.h"

#include "core/effects/EffectProcessorChainFactoryType.h"
#include "modules/effects/EmptyFX.h"

namespace kobu
{

bool SlotFX::Constrainer::allowType (const juce::Identifier& typeId)
{
    static const juce::Identifier refused[] = { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono",
                                                "StereoFX", "RouteFX", "SlotFX" };

    for (const auto& r : refused)
        if (typeId == r)
            return false;

    return true;
}

//==============================================================================
SlotFX::SlotFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    {
        EffectProcessorChainFactoryType factory (128, this);
        factory.setConstrainer (new Constrainer(), true);

        for (const auto& entry : factory.getAllowedTypes())
            loadableTypes.add (entry.type.toString());
    }

    clearSlot();
}

SlotFX::~SlotFX()
{
    wrappedEffect.reset();
}

bool SlotFX::setEffect (const juce::String& name, bool)
{
    if (name.isEmpty())
    {
        clearSlot();
        return true;
    }

    return name == getCurrentEffectId();
}

juce::String SlotFX::getCurrentEffectId() const
{
    return wrappedEffect != nullptr ? wrappedEffect->getType().toString() : juce::String();
}

void SlotFX::clearSlot()
{
    wrappedEffect = std::make_unique<EmptyFX> (getMainController(), "Empty");
    wrappedEffect->setParentProcessor (this);
    currentIndex = -1;
}

} // namespace kobu
