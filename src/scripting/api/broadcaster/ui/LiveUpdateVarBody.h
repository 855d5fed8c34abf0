#pragma once

#include "scripting/api/broadcaster/ui/SimpleVarBody.h"
#include "update/PooledUIUpdater.h"

#include <functional>

namespace kobu
{

/** A row of a broadcaster's map that shows a value as it changes: "id: value" in a dark pill,
    with an on/off dot or a colour swatch at its right end by the display mode. Each tick asks
    the value function; a change lights the row fully (the light fades by 0.05 per tick) and,
    when the new text no longer fits, lets the outermost enclosing item take its preferred
    size again.
*/
class LiveUpdateVarBody : public SimpleVarBody,
                          public PooledUIUpdater::SimpleTimer
{
public:
    enum DisplayMode { textMode = 0, toggleMode = 1, colourMode = 2 };

    using ValueFunction = std::function<juce::var()>;

    LiveUpdateVarBody (ValueFunction valueFunction, const juce::Identifier& id, PooledUIUpdater* updater);

    /** Sets the display mode and forms the texts again. */
    void setDisplayMode (int newMode);

    int getPreferredHeight() const override                     { return 32; }
    int getPreferredWidth() const override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** "id: " (without an id nothing), then the value text in text mode. */
    juce::String getLabelText() const;

    int getDisplayMode() const noexcept                         { return displayMode; }
    float getBlinkAlpha() const noexcept                        { return blinkAlpha; }

    /** The font of the label ("Menlo", 14). */
    static juce::Font getLabelFont();

private:
    void updateText();

    float blinkAlpha = 0.0f;
    juce::Identifier id;
    ValueFunction valueFunction;
    int displayMode = textMode;
};

} // namespace kobu
