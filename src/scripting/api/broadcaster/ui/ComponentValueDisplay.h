#pragma once

#include "scripting/api/broadcaster/ui/MapItemWithScriptComponentConnection.h"

namespace kobu::ScriptingObjects
{

/** The map item of a component whose value a broadcaster follows or sets: its text, its type
    and a bar of its value that flashes on every change and fades by 0.05 per tick.
*/
class ComponentValueDisplay : public MapItemWithScriptComponentConnection
{
public:
    static constexpr int defaultWidth = 170;
    static constexpr int defaultHeight = 52;

    explicit ComponentValueDisplay (ScriptingApi::Content::ScriptComponent* component);

    /** A display for a component value, else null (a body factory). */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    /** The width of the value's bar: 39 pixels per unit, between 8 and 39. */
    static float getBarWidth (float value) noexcept      { return juce::jlimit (8.0f, 39.0f, value * 39.0f); }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    float getLastValue() const noexcept                  { return lastValue; }
    float getBlinkAlpha() const noexcept                 { return blinkAlpha; }

private:
    float lastValue = 0.0f;
    float blinkAlpha = 0.0f;
};

} // namespace kobu::ScriptingObjects
