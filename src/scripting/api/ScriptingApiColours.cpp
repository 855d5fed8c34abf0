#include "scripting/api/ScriptingApiColours.h"

namespace kobu::ScriptingApi
{

Colours::Colours()
    : PlaceholderApiObject (nullptr, 0)
{
    for (auto* name : { "withAlpha", "withHue", "withBrightness", "withSaturation", "withMultipliedAlpha",
                        "withMultipliedBrightness", "withMultipliedSaturation" })
        addMethodWithoutBody (name, 2);

    addMethodWithoutBody ("mix", 3);

    for (auto* name : { "toVec4", "fromVec4", "toHsl", "fromHsl" })
        addMethodWithoutBody (name, 1);
}

Colours::~Colours() = default;

juce::Identifier Colours::getObjectName() const
{
    static const juce::Identifier id ("Colours");
    return id;
}

} // namespace kobu::ScriptingApi
