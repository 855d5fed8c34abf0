#pragma once

#include "nodegraph/data/DynamicBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace kobu { class SimpleRingBuffer; }

namespace vantra::data::ui::pimpl
{

/** The part of a node's data-slot editor that ties it to its holder: a weak reference to the
    holder and a place among the holder's source listeners, so that the editor hears when the
    holder switches to another data object. Leaves the holder's listeners when it goes (a
    holder that is gone already needs no leaving).
*/
class editor_base : public VantraExtraComponent<vantra::data::pimpl::dynamic_base>,
                    public kobu::ComplexDataUIBase::SourceListener
{
public:
    editor_base (vantra::data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater);
    ~editor_base() override;

    /** Opens the property editor of a ring buffer next to the component: one text field per
        property the ring's property object lists (arrays as JSON), each written back to the
        property object when edited. Message thread.
    */
    static void showProperties (kobu::SimpleRingBuffer* ring, juce::Component* anchor);

    /** The property editor's content, one field per listed property (null without a ring). */
    static std::unique_ptr<juce::Component> createPropertyEditor (kobu::SimpleRingBuffer* ring);

private:
    JUCE_DECLARE_NON_COPYABLE (editor_base)
};

} // namespace vantra::data::ui::pimpl
