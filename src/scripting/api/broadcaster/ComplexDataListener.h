#pragma once

#include "complexdata/ComplexDataUIBase.h"
#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that follows one event family of one kind of complex data (tables, slider packs,
    audio files, filters, display buffers) on modules: "Table.Content" sends
    [module id, index, the data as text] whenever the data changes, "Table.Display" (or
    ".DisplayIndex") sends [module id, index, position] whenever a reader reports a position.
*/
struct ScriptBroadcaster::ComplexDataListener : public ListenerBase
{
    /** Follows one data object. */
    struct Item : public ComplexDataUIUpdaterBase::EventListener
    {
        Item (ScriptBroadcaster& broadcaster, ComplexDataUIBase& data, const juce::String& moduleId, int index, bool display);
        ~Item() override;

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

        /** The position of the last display event, or the data as text. */
        juce::var getCurrentValue() const;

        juce::Array<juce::var> arguments;
        bool display = false;
        juce::WeakReference<ScriptBroadcaster> broadcaster;
        ComplexDataUIBase::Ptr data;
        juce::String moduleId;
        int index = 0;
    };

    ComplexDataListener (const juce::var& metadata, const juce::String& typeText)
        : ListenerBase (metadata), type (typeText) {}

    static void attach (ScriptBroadcaster& owner, const juce::var& dataTypeAndEvent, const juce::var& moduleIds,
                        const juce::var& dataIndexes, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return type.isNotEmpty() ? juce::Identifier (type) : juce::Identifier ("ComplexData"); }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (an object {"processorId",
        "type", "index"}: an editor of the data), null for any other child; made by the
        interface side.
    */
    static ComponentWithPreferredSize* createDataEditorItem (juce::Component* parent, const juce::var& child);

    int getNumInitialMessages() const override              { return items.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::OwnedArray<Item> items;
    juce::String type;
};

} // namespace kobu::ScriptingObjects
