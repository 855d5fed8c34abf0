#pragma once

#include "update/LambdaBroadcaster.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/network/CloneTreeSearch.h"
#include "nodegraph/wrap/clone_base.h"

#include <atomic>
#include <limits>

namespace vantra
{

/** "container.clone": a row of equal containers, its clones, of which the first NumClones
    run (1 ... 16; the stored "MaxValue" follows the number of clones). SplitSignal chooses
    how they share the audio: "Serial" (in place, one after the other), "Parallel" (each on a
    silent buffer, the outputs added to the input) or "Copy" (each on a copy of the input,
    the outputs summed in place of it; the default). Clones from NumClones on are bypassed.
    A bypassed container runs its first clone alone. Frames reach no clone.

    The container keeps the clones equal as its tree is edited (the synchronisation): a change
    of "NodeColour", "Folded", "ShowParameters", "IsVertical", "Comment", "Frozen",
    "Automated", "Bypassed" (below clone level), "Index" or "EmbeddedData" in one clone is
    written at the same place in every other; a connection added to or removed from one clone
    is repeated in the others, its target moved to the same place in that clone (with the edit
    in one undo step: an undo or redo restores the copies and copies nothing again). Parameter
    values and ids differ freely. After every added or removed node it checks the structure
    and reports a mismatch as error 23 ("clone doesn't match", "clone root element must be a
    container"). When clones are added or removed after construction while all of them were
    active, NumClones follows, so all stay active. "DisplayedClones" ("1-4,7") becomes the set
    of clones the editor shows, clipped to the clone row.

    It is the clone manager (wrap::clone_manager) that the clone control nodes ask how many
    clones are active.

    Threads: processing tries the clone lock once and skips while the buffers are replaced;
    the synchronisation runs in synchronous tree listeners on the editing thread, its writes
    through the container's undo manager. NumClones and SplitSignal may be set on any thread,
    and driven by a modulation source of the network on the audio thread: a thread that
    cannot take the write side of the holder's network lock at once hands the new value over
    to the message thread (NodeContainer::SetupChange), since bypassing a clone may prepare
    it again and a new way of sharing the audio writes the tree and replaces the buffers.
*/
class CloneNode : public SerialNode
{
public:
    /** The clones of the container for the clone base: its child list. */
    struct DynamicCloneData
    {
        explicit DynamicCloneData (CloneNode& owner) : parent (&owner) {}

        int getTotalNumClones() const noexcept              { return parent->getNodeList().size(); }
        NodeBase* getClone (int index) const noexcept       { return parent->getNodeList()[index].get(); }

        void processClone (int index, ProcessData& d)
        {
            if (auto* c = getClone (index))
                NodeContainer::processChild (*c, d, parent->isTimingChildren());
        }

        void handleEventOfClone (int index, kobu::KobuEvent& e) { if (auto* c = getClone (index)) c->handleKobuEvent (e); }
        void resetClone (int index)                         { if (auto* c = getClone (index)) c->reset(); }

        CloneNode* parent;
    };

    using CloneBase = wrap::clone_base<DynamicCloneData, CloneProcessType::Dynamic>;

    /** The places of a tree in every clone (the clone tree search). */
    using CloneIterator = CloneTreeSearch;

    CloneNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~CloneNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new CloneNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "An array of equal nodes with dynamic resizing"; }
    juce::Array<parameter::Definition> createInternalParameterList() const override;

    bool hasFixedParameters() const override                { return true; }
    juce::uint32 getContainerColour() const override        { return 0xff949494; }

    /** 0: NumClones, 1: SplitSignal. */
    template <int P>
    void setParameter (double value)
    {
        if constexpr (P == 0)
            setNumClones (value);
        else
            setSplitSignal (value);
    }

    void setNumClones (double newValue);
    void setSplitSignal (double newValue);

    /** True while a value of NumClones or SplitSignal waits for the message thread. */
    bool isSettingsChangePending() const noexcept           { return settingsChange.isPending(); }
    void applyPendingSetupChanges() override                { settingsChange.applyIfPending(); }

    //==============================================================================
    /** The clone manager the clone control nodes register with. */
    wrap::clone_manager& getCloneManager() noexcept         { return cloneBase; }
    const CloneBase& getCloneBase() const noexcept          { return cloneBase; }

    int getTotalNumClones() const                           { return cloneBase.getTotalNumClones(); }

    /** The clones the editor shows (bit i: clone i + 1). */
    const juce::BigInteger& getDisplayedClones() const noexcept { return displayedClones; }

    bool isShowingClones() const                            { return showClones.get(); }

    /** Tells its listeners after every structure check. */
    kobu::LambdaBroadcaster<NodeBase*> cloneChangeBroadcaster;

    //==============================================================================
    /** True when two clones have the same node types nested the same way (ids, properties,
        parameters and connections are not compared).
    */
    static bool clonesMatch (const juce::ValueTree& a, const juce::ValueTree& b);

    /** The clones a "DisplayedClones" text names for a row of numClones clones: numbers from
        1, ranges "a-b", separated by "," or ";"; the first clone when the text names none;
        clipped to the row.
    */
    static juce::BigInteger parseDisplayedClones (const juce::String& text, int numClones);

private:
    void syncProperty (juce::ValueTree tree, const juce::Identifier& id);
    void syncConnection (const juce::ValueTree& child, const juce::ValueTree& parent, int index, bool wasAdded);
    void checkClones();

    /** Replaces the container's structure notice (code 23) with what the clones show now: a
        first clone that is no container, or a clone that differs from the first. The clones
        play on either way. A preparation, which clears the node's errors, reports it again.
    */
    void reportCloneStructure();
    void updateCloneList (bool wasAdded);
    void updateDisplayedClones();

    /** Applies the values of NumClones and SplitSignal that were set last. */
    void applyRequestedSettings();
    void applyNumClones (double newValue);
    void applySplitSignal (double newValue);

    CloneBase cloneBase { *this };
    juce::BigInteger displayedClones;
    juce::CachedValue<bool> showClones;

    kobu::valuetree::ChildListener cloneListener;
    kobu::valuetree::RecursivePropertyListener syncedPropertyListener;
    kobu::valuetree::RecursiveTypedChildListener structureListener;
    kobu::valuetree::RecursivePropertyListener displayPropertyListener;
    kobu::valuetree::RecursiveTypedChildListener connectionListener;
    kobu::valuetree::PropertyListener displayedClonesListener;
    kobu::valuetree::RecursivePropertyListener dataPropertyListener;

    juce::Array<juce::Identifier> propertiesInSync;
    bool isSyncingConnections = false;

    /** Set once the listeners have made their reports of the trees present at construction. */
    bool constructed = false;

    /** The values set last and not applied yet (NaN: none). */
    std::atomic<double> requestedNumClones { std::numeric_limits<double>::quiet_NaN() };
    std::atomic<double> requestedSplitSignal { std::numeric_limits<double>::quiet_NaN() };

    // Last, so that a hand-over is withdrawn before anything it uses goes.
    SetupChange settingsChange { [this] { applyRequestedSettings(); } };
};

} // namespace vantra
