/*
 * Paints a small fixed-size window with the processor's name, the error text and a hint to retry,
 * using only the text copied at construction and the processor's name.
 */
#include "frontend/ui/InterfaceErrorEditor.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

InterfaceErrorEditor::InterfaceErrorEditor (juce::AudioProcessor& p, const juce::String& e)
    : juce::AudioProcessorEditor (p), error (e)
{
    setOpaque (true);
    // Reducing by 20 leaves 440 x 120 for text: 28 for the title, 60 for the error and the last 32
    // for the hint.
    setSize (480, 160);
}

InterfaceErrorEditor::~InterfaceErrorEditor() = default;

void InterfaceErrorEditor::paint (juce::Graphics& g)
{
    // Needed because the editor is opaque: it has to cover its whole area itself.
    g.fillAll (juce::Colour (0xff1c1c1c));

    auto area = getLocalBounds().reduced (20);

    g.setColour (juce::Colour (0xffe2e2e2));
    g.setFont (StaticTypefaces::getDefaultFont (16.0f));
    g.drawText ("The interface of " + processor.getName() + " could not be opened.", area.removeFromTop (28),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff8e8e8e));
    g.setFont (StaticTypefaces::getRegularFont (13.0f));
    g.drawFittedText (error, area.removeFromTop (60), juce::Justification::topLeft, 3);
    g.drawFittedText ("The instance plays on; close this window and open it again to retry.", area,
                      juce::Justification::bottomLeft, 2);
}

} // namespace kobu
