#pragma once

#include "ui/viewers/ComponentWithPreferredSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The map item of one value of a processing-spec source (the sample rate or the block
    size): a place of 128 by 50 pixels that keeps the value and draws nothing of its own.
*/
class SpecViewer : public juce::Component,
                   public ComponentWithPreferredSize
{
public:
    explicit SpecViewer (const juce::var& v) : value (v) {}

    /** A viewer for any child (a body factory of the processing-spec source). */
    static ComponentWithPreferredSize* create (juce::Component*, const juce::var& child) { return new SpecViewer (child); }

    int getPreferredWidth() const override              { return 128; }
    int getPreferredHeight() const override             { return 50; }

    const juce::var& getValue() const noexcept          { return value; }

private:
    juce::var value;
};

} // namespace kobu::ScriptingObjects
