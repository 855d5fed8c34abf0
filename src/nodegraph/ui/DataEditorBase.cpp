/*
 * Ties an editor to its holder's source notifications for the editor's lifetime, and builds two
 * kinds of editor for a ring buffer's properties. The property panel writes each field straight to
 * the live property object, while the JSON editor works on a copy and writes back only on apply.
 * Showing the properties uses the JSON form, and both builders return null when there is no
 * property object to edit.
 */
#include "nodegraph/ui/DataEditorBase.h"

#include "complexdata/SimpleRingBuffer.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/JSONEditor.h"

namespace vantra::data::ui::pimpl
{

editor_base::editor_base (vantra::data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<vantra::data::pimpl::dynamic_base> (holder, updater)
{
    if (holder != nullptr)
        holder->getSourceWatcher().addSourceListener (this);
}

editor_base::~editor_base()
{
    if (auto* holder = getObject())
        holder->getSourceWatcher().removeSourceListener (this);
}

namespace
{
    /** One property of a ring's property object as editable text. */
    class RingPropertyField : public juce::TextPropertyComponent
    {
    public:
        RingPropertyField (kobu::SimpleRingBuffer& r, const juce::Identifier& propertyId)
            : juce::TextPropertyComponent (propertyId.toString(), 256, false),
              ring (&r),
              id (propertyId)
        {
        }

        void setText (const juce::String& newText) override
        {
            if (auto* rb = static_cast<kobu::SimpleRingBuffer*> (ring.get()); rb != nullptr && rb->getPropertyObject() != nullptr)
            {
                auto parsed = juce::JSON::parse (newText);
                // Text such as [1, 2] is stored as an array; text that does not parse, such as
                // abc, is stored as the string itself.
                rb->getPropertyObject()->setProperty (id, parsed.isVoid() ? juce::var (newText) : parsed);
            }

            refresh();
        }

        juce::String getText() const override
        {
            if (auto* rb = static_cast<kobu::SimpleRingBuffer*> (ring.get()); rb != nullptr && rb->getPropertyObject() != nullptr)
            {
                // Arrays are written as one line of JSON so that setText() can parse them back.
                const auto v = rb->getPropertyObject()->getProperty (id);
                return v.isArray() ? juce::JSON::toString (v, true) : v.toString();
            }

            return {};
        }

    private:
        // Held as the base class: the constructor accepts only a SimpleRingBuffer, which makes the
        // static_cast above valid. Once the ring is deleted, setText() writes nothing and
        // getText() is empty.
        juce::WeakReference<kobu::ComplexDataUIBase> ring;
        const juce::Identifier id;
    };
} // namespace

std::unique_ptr<juce::Component> editor_base::createPropertyEditor (kobu::SimpleRingBuffer* ring)
{
    if (ring == nullptr || ring->getPropertyObject() == nullptr)
        return nullptr;

    juce::Array<juce::PropertyComponent*> fields;

    for (const auto& id : ring->getPropertyObject()->getPropertyList())
        fields.add (new RingPropertyField (*ring, id));

    auto panel = std::make_unique<juce::PropertyPanel>();
    // The panel takes ownership of the fields, and its content height counts them only once they
    // are added.
    panel->addProperties (fields);
    panel->setSize (300, juce::jmax (24, panel->getTotalContentHeight()));
    return panel;
}

std::unique_ptr<kobu::JSONEditor> editor_base::createPropertiesJSONEditor (kobu::SimpleRingBuffer* ring)
{
    if (ring == nullptr || ring->getPropertyObject() == nullptr)
        return nullptr;

    kobu::SimpleRingBuffer::PropertyObject::Ptr properties (ring->getPropertyObject());
    // The var below takes over this reference-counted copy, so typing changes nothing in the ring
    // until apply.
    auto* copy = new juce::DynamicObject();

    for (const auto& id : properties->getPropertyList())
        copy->setProperty (id, properties->getProperty (id));

    auto editor = std::make_unique<kobu::JSONEditor> (juce::var (copy));
    editor->setSize (propertiesEditorWidth, propertiesEditorHeight);
    editor->closeAfterApply = false;

    // The callback keeps the property object alive; a result that is no object is ignored.
    editor->applyCallback = [properties] (const juce::var& value)
    {
        // Properties missing from the edited object keep their present value.
        if (auto* obj = value.getDynamicObject())
            for (const auto& nv : obj->getProperties())
                properties->setProperty (nv.name, nv.value);
    };

    return editor;
}

void editor_base::showProperties (kobu::SimpleRingBuffer* ring, juce::Component* anchor)
{
    if (anchor == nullptr)
        return;

    auto editor = createPropertiesJSONEditor (ring);

    if (editor == nullptr)
        return;

    // The tile gets a point relative to the anchor, the parentless call-out box an area in screen
    // coordinates.
    if (auto* tile = anchor->findParentComponentOfClass<kobu::FloatingTile>())
        tile->showComponentInPopup (std::move (editor), anchor, anchor->getLocalBounds().getCentre());
    else
        juce::CallOutBox::launchAsynchronously (std::move (editor), anchor->getScreenBounds(), nullptr);
}

} // namespace vantra::data::ui::pimpl
