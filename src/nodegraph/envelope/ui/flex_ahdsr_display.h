#pragma once

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/envelope/ui/envelope_display_base.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "nodegraph/ui/DataEditorT.h"

namespace vantra::envelope::dynamic
{

/** The body of a "flex_ahdsr" node: on the left the envelope's graph inside the display-buffer
    editor (with its button that chooses the embedded or an external buffer), on the right the
    "CV" and "Gate" handles of the envelope display base.

    At its initial 200 x 180: the editor 90 x 170 (its graph 62 pixels wide beside the
    28-pixel button column), the CV handle 100 x 32 at the top right, the Gate handle 100 x 32
    at y 138. Message thread.
*/
class flex_ahdsr_display : public envelope_display_base
{
public:
    /** The display-buffer editor with the graph left of its button column. */
    class internal_display : public data::ui::pimpl::editorT<data::dynamic::displaybuffer, kobu::SimpleRingBuffer,
                                                               ui::flex_ahdsr_graph, false>
    {
    public:
        using editorT::editorT;

        void resized() override;
    };

    flex_ahdsr_display (EnvelopeType* envelope, data::dynamic::displaybuffer* holder, kobu::PooledUIUpdater* updater);
    ~flex_ahdsr_display() override;

    /** The creator the editor map lists for "envelope.flex_ahdsr": object is the node's
        display-buffer holder.
    */
    static juce::Component* createFlexAhdsrDisplay (void* object, kobu::PooledUIUpdater* updater);

    void resized() override;
    void timerCallback() override                       {}

    internal_display& getInternalDisplay() noexcept     { return internal; }

private:
    internal_display internal;

    JUCE_DECLARE_NON_COPYABLE (flex_ahdsr_display)
};

} // namespace vantra::envelope::dynamic
