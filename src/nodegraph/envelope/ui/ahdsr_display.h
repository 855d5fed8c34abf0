#pragma once

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/envelope_display_base.h"
#include "nodegraph/ui/DataEditorT.h"

namespace vantra::envelope::dynamic
{

/** The display of the AHDSR envelope ("envelope.ahdsr"): the node's display buffer shown by
    an AhdsrGraph inside the data-slot editor (the slot button in the graph's bottom-right
    corner, the dashed outline and "#n" while the buffer is an external slot), and the CV and
    Gate handles in a column to the right.

    The graph learns of parameter changes and stage positions from the buffer's events; the
    display's own timer does nothing. Message thread.
*/
class ahdsr_display : public envelope_display_base
{
public:
    static constexpr int defaultWidth = 200;
    static constexpr int defaultHeight = 100;

    /** The data-slot editor over an AhdsrGraph, laid out for the small display: the graph
        takes the full height, the slot button sits in the bottom-right 28 x 28 cell, and the
        slot number is drawn top-right.
    */
    class DisplayType : public data::ui::pimpl::editorT<data::dynamic::displaybuffer, kobu::SimpleRingBuffer, kobu::AhdsrGraph, false>
    {
    public:
        using editorT::editorT;

        void resized() override;
        void paintOverChildren (juce::Graphics& g) override;

        juce::Rectangle<int> getGraphBounds() const noexcept   { return graphBounds; }
        const juce::Path& getDashedOutline() const noexcept    { return dashedOutline; }

    private:
        juce::Rectangle<int> graphBounds;
        juce::Path dashedOutline;
    };

    ahdsr_display (EnvelopeType* envelope, data::dynamic::displaybuffer* holder, kobu::PooledUIUpdater* updater);
    ~ahdsr_display() override;

    /** The editor factory of the node: made for its display-buffer holder. */
    static juce::Component* createAhdsrDisplay (void* displayBufferHolder, kobu::PooledUIUpdater* updater);

    void timerCallback() override {}
    void paint (juce::Graphics&) override {}
    void resized() override;

    DisplayType& getGraphEditor() noexcept                  { return graphEditor; }

private:
    DisplayType graphEditor;

    JUCE_DECLARE_NON_COPYABLE (ahdsr_display)
};

} // namespace vantra::envelope::dynamic
