#pragma once

#include "core/modulation/MatrixIds.h"
#include "core/modules/ProcessorHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace vantra { class OpaqueNode; }

namespace kobu
{

class MainController;
class Modulator;
class SimpleRingBuffer;

/** What the main controller and the network hosts ask of the modules of global modulation
    without knowing their classes.

    A global modulator (the reader side) retries its pending connection after a module-tree
    load; a global modulator container (the source side) lets go of every node-graph target it
    feeds and empties its matrix connections before a preset is cleared, and connects the nodes
    of hosted networks that follow it.
*/
class GlobalModulationLinks
{
public:
    /** What a drag of a matrix source tells the drag broadcaster's listeners. */
    enum class MatrixDragAction
    {
        DragEnd = 0,        ///< the drag ended (source -1, no target)
        DragStart,          ///< a drag of the source started (no target)
        Drop,               ///< the source was dropped on the target
        Hover,              ///< the source is over a target it is not connected to
        DisabledHover       ///< the source is over a target it is connected to already
    };

    /** (item index, target id) of the matrix editor's custom menu items. */
    using MatrixMenuBroadcaster = LambdaBroadcaster<int, juce::String>;

    /** The matrix source selected or dragged, -1 for none. */
    using MatrixSelectionBroadcaster = LambdaBroadcaster<int>;

    /** (source index, target id, action) of the drags of matrix sources. */
    using MatrixDragBroadcaster = LambdaBroadcaster<int, juce::String, MatrixDragAction>;

    virtual ~GlobalModulationLinks() = default;

    /** A reader: retries a connection that could not be made when it was restored. True when
        the module is connected afterwards (or has nothing to connect). A source: true.
    */
    virtual bool connectPendingGlobalModulation()       { return true; }

    /** True for a source of global modulation: a container whose modulators others follow. */
    virtual bool isGlobalModulationSource() const       { return false; }

    /** A reader: connects to the source that the text names (the container's id, ":" and the
        source modulator's id; the empty text changes nothing). True when connected
        afterwards; every other module answers false.
    */
    virtual bool connectToGlobalModulator (const juce::String& connectionText)
    {
        (void) connectionText;
        return false;
    }

    /** A reader: the connection as the container's id, ":" and the source's id; empty while
        either is missing, and for every other module.
    */
    virtual juce::String getConnectionText() const      { return {}; }

    /** A matrix modulator: the target id its matrix connections name ("CustomId", else its
        module id); empty for every other module.
    */
    virtual juce::String getMatrixTargetId() const      { return {}; }

    /** A matrix modulator: the attribute that its connections modulate and that the controls
        of its target set; -1 for every other module.
    */
    virtual int getMatrixValueAttribute() const         { return -1; }

    /** A matrix modulator: the display buffer of its first connection from the source (its
        "SourceIndex"); null for every other module, and without such a connection.
    */
    virtual SimpleRingBuffer* getMatrixDisplayBuffer (int sourceIndex)     { (void) sourceIndex; return nullptr; }

    /** A source: the tree of its matrix connections (one child per row); an invalid tree
        for every other module.
    */
    virtual juce::ValueTree getMatrixConnectionData() const     { return {}; }

    /** A source: its matrix sources (the modulators whose "SourceIndex" is their position);
        none for every other module.
    */
    virtual int getNumMatrixSources() const                     { return 0; }
    virtual Modulator* getMatrixSource (int index) const        { (void) index; return nullptr; }

    /** A source: the number of samples of the span it renders now (the last one between
        blocks; 0 before the first), which its matrix cables get one value for; 0 for every
        other module. Audio thread.
    */
    virtual int getMatrixSpanLength() const noexcept            { return 0; }

    /** A source: the target settings of its modulation matrix by target id; null for every
        other module.
    */
    virtual MatrixIds::Helpers::Properties* getMatrixTargetProperties()   { return nullptr; }

    /** A source: the broadcasters of its matrix editor's menu items, source selection and
        drags; null for every other module.
    */
    virtual MatrixMenuBroadcaster* getMatrixMenuBroadcaster()             { return nullptr; }
    virtual MatrixSelectionBroadcaster* getMatrixSelectionBroadcaster()   { return nullptr; }
    virtual MatrixDragBroadcaster* getMatrixDragBroadcaster()             { return nullptr; }

    /** A source: stores the state of a drag of one of its matrix sources (the source, the
        target it is over or was dropped on, and the MatrixDragAction as a number) and sends it
        to the drag broadcaster's listeners, asynchronously. Every other module ignores it.
    */
    virtual void setDragState (int sourceIndex, const juce::String& targetId, int action)
    {
        (void) sourceIndex; (void) targetId; (void) action;
    }

    /** A source: the extra items of its matrix editor's menus (none: no extra items). Every
        other module ignores them.
    */
    virtual void setMatrixMenuItems (const juce::StringArray& items)      { (void) items; }

    /** A source: disconnects its runtime targets and empties its matrix data. */
    virtual void releaseGlobalModulationTargets()       {}

    /** A source: connects (or disconnects) a compiled node that is a runtime target of its
        kind and answers true; every other module answers false.
    */
    virtual bool connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd)
    {
        (void) node; (void) shouldAdd;
        return false;
    }

    /** A source: makes its modulator drive the cable (or stops it) and answers true; every
        other module answers false.
    */
    virtual bool registerMatrixConnection (Modulator* modulator, vantra::routing::GlobalRoutingManager::Cable* cable, bool shouldAdd)
    {
        (void) modulator; (void) cable; (void) shouldAdd;
        return false;
    }

    /** What a global cable does to be driven by the modulator of that id: the first sound
        generator above the modulator, when it is a source of global modulation, registers
        (or removes) the pair. Nothing for an unknown id or another kind of generator; true
        when a source took the pair.
    */
    static bool connectCableToGlobalModulator (MainController* mc, const juce::String& modulatorId,
                                               vantra::routing::GlobalRoutingManager::Cable* cable, bool shouldAdd);

    /** What a network host does for a node of its networks that follows runtime sources:
        the first source of the controller's module tree connects or disconnects it. Nothing
        while the controller is being deleted. Returns true when a source took the node.
    */
    static bool connectNodeToGlobalModulation (MainController* mc, vantra::OpaqueNode& node, bool shouldAdd);
};

/** Appends the module, when it is a global modulator container (a source of global
    modulation), and then the containers below it, child by child in order. Nothing for a null
    module. It has the shape of a ModuleTreeWalk collector.
*/
void collectGlobalModulatorContainers (ProcessorHelpers::ProcessorList& result, Processor* p);

/** The first global modulator container of a module's subtree, the module itself first
    (collected as collectGlobalModulatorContainers() does, under the IteratorLock), or null:
    also for a null module and while its controller is being deleted.
*/
GlobalModulationLinks* findFirstGlobalModulatorContainer (Processor* root);

/** The same container as the class the caller knows it by (GlobalModulatorContainer). */
template <typename ContainerType>
ContainerType* findFirstGlobalModulatorContainer (Processor* root)
{
    return dynamic_cast<ContainerType*> (findFirstGlobalModulatorContainer (root));
}

} // namespace kobu
