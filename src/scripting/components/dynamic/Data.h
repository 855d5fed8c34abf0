#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "frontend/controller/ControlledObject.h"
#include "update/LambdaBroadcaster.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

namespace kobu
{
class MainController;
namespace ScriptingObjects { class GraphicsObject; }
}

namespace kobu::dyncomp
{

//==============================================================================
/**
    The model of one dynamic container: the widgets that a script describes as JSON.

    The description becomes a component tree (dataTree): a "Component" node per object, with
    the object's properties and its "childComponents" as children, or a "ContentProperties"
    list for an array. The values of the widgets live apart from it, in the "Values" tree
    (valuesTree), one property per component "id". Script handles edit both and send refresh
    requests through refreshBroadcaster; the widgets build themselves from the component tree
    and read and write their values in the values tree.

    A child listener keeps the values and the handlers in step with the tree: a component
    added under a "Component" node writes its "defaultValue" into the values tree, and a drag
    container or a complex-data component gets its handler (DragContainerHandler,
    ComplexDataHandler); a removed one loses both.

    @code
    Data::Ptr data (new Data (mc, JSON::parse ("[{\"type\": \"Slider\", \"id\": \"Gain\"}]"), { 0, 0, 300, 200 }));
    data->refreshBroadcaster.sendMessage (juce::sendNotificationAsync, node, Data::RefreshType::repaint, false);
    @endcode

    Threads: the trees change on the thread of the script call or on the message thread; the
    model has no lock of its own. Any number of threads may send refresh requests: they queue
    (1024 entries) and reach the listeners on the message thread, in sending order.
*/
class Data : public juce::ReferenceCountedObject,
             public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Data>;

    /** What a refresh request asks of the widget of its node. */
    enum class RefreshType : int
    {
        repaint = 0,
        changed,
        updateValueFromProcessorConnection,
        loseFocus,
        resetValueToDefault
    };

    //==============================================================================
    /** The base of the handlers that the model attaches to drag containers and complex-data
        components: it follows the node's entry in the values tree.
    */
    class SubDataHandler : public ControlledObject
    {
    public:
        SubDataHandler (Data& model, const juce::ValueTree& node);
        ~SubDataHandler() override;

        /** Called synchronously with every new value of the node's id. */
        virtual void onValueChange (const juce::Identifier& valueId, const juce::var& newValue);

        const juce::ValueTree& getNode() const noexcept     { return data; }

    protected:
        /** Attaches the value listener; it reports the current value at once. */
        void initValueListener();

        juce::Identifier id;
        juce::ValueTree data;
        juce::ValueTree values;
        valuetree::PropertyListener valueListener;

    private:
        JUCE_DECLARE_NON_COPYABLE (SubDataHandler)
    };

    class ComplexDataHandler;
    class DragContainerHandler;

    /** The paint-routine graphics object of one node. */
    struct GraphicsEntry
    {
        GraphicsEntry (const juce::ValueTree& n, ScriptingObjects::GraphicsObject* g);
        ~GraphicsEntry();

        juce::ValueTree node;
        juce::ReferenceCountedObjectPtr<ScriptingObjects::GraphicsObject> graphics;
    };

    //==============================================================================
    /** Builds the model for the description in the area. The main controller may be null
        (no undo manager, refresh requests delivered by posted messages).
    */
    Data (MainController* mc, const juce::var& description, juce::Rectangle<int> area);
    ~Data() override;

    /** The component tree of a description, its root carrying the area. */
    static juce::ValueTree fromJSON (const juce::var& description, juce::Rectangle<int> area);

    /** The tree of one value: a "Component" node for an object, a "ContentProperties" list for
        an array, an invalid tree for anything else.
    */
    static juce::ValueTree createComponentTree (const juce::var& value);

    /** Keeps the values and the handlers in step with an added or removed component. */
    void onChildAdd (const juce::ValueTree& node, bool wasAdded);

    /** The graphics object of a node's paint routine, or null. */
    ScriptingObjects::GraphicsObject* getGraphicsObject (const juce::ValueTree& node) const;

    /** The capacity of the refresh queue. */
    static constexpr size_t refreshQueueCapacity = 1023;

    //==============================================================================
    LambdaBroadcaster<juce::ValueTree, RefreshType, bool> refreshBroadcaster;
    juce::OwnedArray<SubDataHandler> subDataHandlers;
    valuetree::RecursiveTypedChildListener childListener;
    juce::OwnedArray<GraphicsEntry> graphicsList;
    juce::DynamicObject::Ptr floatingTileData;
    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree dataTree;
    juce::ValueTree valuesTree;

    /** The widget creator of the interface side (a dyncomp::Base::WidgetCreator): the one that
        the first widget tree built for this model came with (the engine knows only the type
        names).
    */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> factory;

private:
    JUCE_DECLARE_NON_COPYABLE (Data)
};

} // namespace kobu::dyncomp
