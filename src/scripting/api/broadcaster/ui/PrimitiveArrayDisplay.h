#pragma once

#include "scripting/api/broadcaster/ui/SimpleVarBody.h"
#include "update/PooledUIUpdater.h"

namespace kobu
{

/** The body of an array of plain values in a broadcaster's map: one line per element,
    "prefix[i] = value", that follows the array as the script changes it (every tick compares
    the elements with the copy it last showed and repaints on a difference).
*/
class PrimitiveArrayDisplay : public SimpleVarBody,
                              public PooledUIUpdater::SimpleTimer
{
public:
    PrimitiveArrayDisplay (const juce::var& array, PooledUIUpdater* updater, const juce::String& prefix,
                           int preferredWidth, int preferredHeight);

    /** A display titled "data" for a child that holds an array of plain values (no objects,
        no arrays), ticked by the updater of the parent's main controller; else null (the body
        factory of a script function target). One line per element of the font's height, plus
        16; as wide as the widest element and the title, plus 80.
    */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    int getPreferredHeight() const override                     { return preferredHeight; }
    int getPreferredWidth() const override                      { return preferredWidth; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** The lines as painted: prefix[i] = element, one per element of the copy. */
    juce::AttributedString createText() const;

    const juce::Array<juce::var>& getShownElements() const noexcept { return shownElements; }

    /** The font of the lines ("Menlo", 14). */
    static juce::Font getLineFont();

private:
    int preferredHeight = 0, preferredWidth = 0;
    juce::String prefix;
    juce::Array<juce::var> shownElements;
};

} // namespace kobu
