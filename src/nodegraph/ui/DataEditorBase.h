#pragma once

#include "nodegraph/data/DynamicBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace kobu { class SimpleRingBuffer; class JSONEditor; }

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

    static constexpr int propertiesEditorWidth = 500;
    static constexpr int propertiesEditorHeight = 400;

    /** Opens the JSON editor of a ring buffer's properties (createPropertiesJSONEditor()) in a
        popup of the floating tile that the component lies in, pointing at the component; in
        a call-out box beside it outside a tile. Nothing without a ring or a component.
        Message thread.
    */
    static void showProperties (kobu::SimpleRingBuffer* ring, juce::Component* anchor);

    /** An editable JSON editor of the properties of the ring's property object, in their
        order (propertiesEditorWidth x propertiesEditorHeight). Applying writes every property
        of the edited object back to the property object, in the object's order, and leaves
        the editor open; an edit that is no object writes nothing. Null without a ring.
    */
    static std::unique_ptr<kobu::JSONEditor> createPropertiesJSONEditor (kobu::SimpleRingBuffer* ring);

    /** The property editor's content, one field per listed property (null without a ring). */
    static std::unique_ptr<juce::Component> createPropertyEditor (kobu::SimpleRingBuffer* ring);

private:
    JUCE_DECLARE_NON_COPYABLE (editor_base)
};

} // namespace vantra::data::ui::pimpl
