/*
 * Keeps the state that modules of the tree have in common and carries it through their life:
 * construction, linking to a parent, saving, restoring and deletion. Setters for ids, attributes
 * and bypass store the value first and then announce it through the dispatcher. Attachment, parent
 * links and the deletion mark pass down the tree by recursion, while a rebuild request climbs to
 * the topmost module that waits for one. Saving nests the children's trees in their parent's.
 * Restoring empties a chain, builds its children through its factory and only then restores each
 * from the node with its id.
 */
#include "core/modules/Processor.h"
#include "update/WeakListenerArray.h"

#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"

namespace kobu
{

juce::var RestorableObject::exportPropertiesAsJSON (const RestorableObject& object)
{
    auto tree = object.exportAsValueTree();
    auto* json = new juce::DynamicObject();
    // The var holds a counted reference to the object, so the raw pointer stays valid while the
    // loop fills it and nobody has to delete it.
    const juce::var result (json);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        json->setProperty (name, tree.getProperty (name));
    }

    return result;
}

//==============================================================================
Processor::Processor (MainController* mc, const juce::String& id, int voices)
    : ControlledObject (mc, false),
      dispatcher (mc->getRootDispatcher(), mc->getProcessorDispatchHandler(), id, *this),
      numVoices (voices),
      moduleId (id)
{
    // The order must match the EditorState enum, because a flag number is a position in this list.
    // The first id that a subclass adds gets number 4.
    editorStateIds.add (EditorStateIds::Folded);
    editorStateIds.add (EditorStateIds::BodyShown);
    editorStateIds.add (EditorStateIds::Visible);
    editorStateIds.add (EditorStateIds::Solo);

    // Folded gets no value here: it reads as false and is absent from a stored tree until somebody
    // sets it.
    editorStateValues.set (EditorStateIds::BodyShown, true);
    editorStateValues.set (EditorStateIds::Visible, true);
    editorStateValues.set (EditorStateIds::Solo, false);

    if (isValidIdentifierText (id))
        idAsIdentifier = juce::Identifier (id);

    oldBroadcaster.setHandler (mc->getGlobalUIUpdater());

    // Creates the weak-reference master now, so that weak references taken later (on the
    // audio thread too) never allocate.
    const juce::WeakReference<Processor> self (this);
}

Processor::~Processor()
{
    if (auto* mc = getMainController())
    {
        auto* root = mc->getMainSynthChain();

        // The root does not announce its own end, as the message goes out on the root's
        // dispatcher. The other modules use that one because their own dispatcher goes with them.
        if (root != nullptr && root != this)
        {
            // No macro slot keeps a connection to a module that is gone (while the instance
            // goes, every slot goes with it).
            if (! mc->isBeingDeleted())
                if (auto* macros = mc->getMacroManager())
                    for (int i = 0; i < MacroControlBroadcaster::numMacroControls; ++i)
                        if (auto* slot = macros->getMacroControlData (i))
                            slot->removeAllParametersWithProcessor (this);

            root->getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) ProcessorDestroyed, dispatch::dispatchAsync);
        }
    }

    // From here on weak references to the module give null, before its members are destroyed.
    masterReference.clear();
    clearDispatchableReferences();
}

//==============================================================================
EngineLocks& Processor::getEngineLocks() noexcept
{
    // This forward and the five below use the controller without a null check, so they need a
    // module that has one.
    return getMainController()->getEngineLocks();
}

Processor* Processor::getMainSynthChain() noexcept
{
    return getMainController()->getMainSynthChain();
}

bool Processor::isMainControllerBeingDeleted() const noexcept
{
    return getMainController()->isBeingDeleted();
}

double Processor::getUptime() const noexcept
{
    return getMainController()->getUptime();
}

bool Processor::isNonRealtime() const noexcept
{
    return getMainController()->isNonRealtime();
}

KillStateHandler& Processor::getKillStateHandler() noexcept
{
    return getMainController()->getKillStateHandler();
}

void Processor::clearRebuildPending() noexcept
{
    rebuildPending.store (false);

    // The climb ends at the first parent without a pending rebuild. If the grandparent is pending
    // but the parent is not, the grandparent keeps its flag.
    for (auto* p = getCachedParent(); p != nullptr && p->rebuildPending.load(); p = p->getCachedParent())
        p->rebuildPending.store (false);
}

//==============================================================================
float Processor::getDefaultValue (int) const
{
    return 1.0f;
}

void Processor::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    if (bypassed.load() == shouldBeBypassed)
        return;

    // The release store pairs with the acquire load in isBypassed().
    bypassed.store (shouldBeBypassed, std::memory_order_release);

    // Clears the meters, so that they do not keep showing the last level from before the switch.
    for (auto& v : displayValues)
        v = 0.0f;

    dispatcher.setBypassed (shouldBeBypassed, type);
}

void Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // Rate and block size are both -1 until the first call.
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;
}

juce::Identifier Processor::getAttributeId (int index) const
{
    if (juce::isPositiveAndBelow (index, attributeIds.size()))
        return attributeIds.getReference (index);

    return {};
}

int Processor::getAttributeIndex (const juce::Identifier& id) const
{
    return attributeIds.indexOf (id);
}

int Processor::getNumAttributeIds() const
{
    return attributeIds.size();
}

int Processor::getNumAttributes() const
{
    return attributeIds.size();
}

juce::String Processor::getAttributeDisplayName (int index) const
{
    return getAttributeId (index).toString();
}

void Processor::setAttribute (int index, float newValue, dispatch::DispatchType type)
{
    // Stored before the announcement, so a listener that reads the attribute back gets the new
    // value.
    setInternalAttribute (index, newValue);

    // Only the announcement is dropped here; the value is already stored. The dispatcher takes
    // 16-bit slots, and without the upper limit index 65536 would wrap and announce attribute 0.
    if (attributeMessagesSuppressed.load() || index < 0 || index > 0xffff)
        return;

    dispatcher.sendAttributeChange ((uint16_t) index, type);
}

void Processor::addAttributeIds (std::initializer_list<juce::Identifier> ids)
{
    for (auto& id : ids)
        attributeIds.add (id);

    // The dispatcher gets the total, not the number just added: a base class with 3 ids and a
    // subclass with 2 give 5. The limit stops the cast from wrapping, which would turn 70000 into
    // 4464.
    dispatcher.setNumAttributes ((uint16_t) juce::jmin (0xffff, attributeIds.size()));
}

int Processor::addEditorStateId (const juce::Identifier& id)
{
    editorStateIds.add (id);
    return editorStateIds.size() - 1;
}

//==============================================================================
juce::String Processor::getId() const
{
    // The text is copied under the lock, so a rename on another thread cannot release it halfway
    // through the copy.
    const juce::SpinLock::ScopedLockType sl (idLock);
    return moduleId;
}

juce::Identifier Processor::getIDAsIdentifier() const
{
    const juce::SpinLock::ScopedLockType sl (idLock);
    return idAsIdentifier;
}

bool Processor::isValidIdentifierText (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    // A single character outside the set rejects the whole text: "Gain-1" passes, "Gain 1" fails
    // on its space.
    for (auto c : text)
    {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                              || c == '_' || c == '-' || c == ':' || c == '#' || c == '@' || c == '$' || c == '%';

        if (! allowed)
            return false;
    }

    return true;
}

void Processor::setId (const juce::String& newId)
{
    // Made before the lock is taken, since creating an identifier searches JUCE's shared string
    // pool, too much work to do while other threads spin.
    const juce::Identifier newIdentifier = isValidIdentifierText (newId) ? juce::Identifier (newId) : juce::Identifier();

    {
        const juce::SpinLock::ScopedLockType sl (idLock);
        moduleId = newId;
        idAsIdentifier = newIdentifier;
    }

    // Announced after the lock is released: a listener called at once may ask for getId(), and a
    // juce::SpinLock cannot be taken twice by the same thread.
    dispatcher.setId (newId);
}

//==============================================================================
void Processor::setEditorState (int index, bool value)
{
    if (! juce::isPositiveAndBelow (index, editorStateIds.size()))
    {
        jassertfalse;
        return;
    }

    // The lock guards the values, not the list of ids.
    const juce::ScopedLock sl (editorStateLock);
    editorStateValues.set (editorStateIds.getReference (index), value);
}

void Processor::setEditorState (const juce::Identifier& id, bool value)
{
    const int index = editorStateIds.indexOf (id);

    if (index >= 0)
        setEditorState (index, value);
}

bool Processor::getEditorState (int index) const
{
    if (! juce::isPositiveAndBelow (index, editorStateIds.size()))
        return false;

    return getEditorState (editorStateIds.getReference (index));
}

bool Processor::getEditorState (const juce::Identifier& id) const
{
    const juce::ScopedLock sl (editorStateLock);
    // The id is not checked against the module's list; an unknown one simply reads as false.
    return (bool) editorStateValues.getWithDefault (id, false);
}

//==============================================================================
void Processor::setAttachedToTree (bool isAttached)
{
    attachedToTree.store (isAttached, std::memory_order_release);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setAttachedToTree (isAttached);
}

void Processor::setParentProcessor (Processor* newParent)
{
    parent = newParent;

    // The children are linked to this module, not to newParent, so one call at the top of a
    // subtree sets all the links below. With null only the top module loses its parent.
    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setParentProcessor (this);
}

void Processor::setPendingDeletion()
{
    pendingDeletion.store (true);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setPendingDeletion();
}

//==============================================================================
Processor::DeleteListener::~DeleteListener()
{
    // Entries for this listener in the modules' lists turn null, so a listener may go without
    // removing itself first.
    masterReference.clear();
}

void Processor::addDeleteListener (DeleteListener* listener)
{
    const juce::ScopedLock sl (deleteListenerLock);

    // Dead entries give null and so never match a live listener, even one created at the address
    // of a deleted one.
    for (auto& l : deleteListeners)
        if (l.get() == listener)
            return;

    deleteListeners.add (listener);
}

void Processor::removeDeleteListener (DeleteListener* listener)
{
    const juce::ScopedLock sl (deleteListenerLock);

    weakListeners::remove (deleteListeners, listener);
}

int Processor::getNumDeleteListeners() const
{
    const juce::ScopedLock sl (deleteListenerLock);
    // Counts dead entries too, until they are removed.
    return deleteListeners.size();
}

void Processor::sendDeleteNotification()
{
    juce::Array<juce::WeakReference<DeleteListener>> listeners;

    {
        const juce::ScopedLock sl (deleteListenerLock);
        // The callbacks run on a copy and outside the lock, so a listener may add or remove
        // listeners while it is called. One removed during the pass is still called if it is
        // alive.
        listeners = deleteListeners;
    }

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners.getReference (i).get())
            l->processorDeleted (this);
}

void Processor::notifyRebuildRequested (bool forceUpdate)
{
    juce::Array<juce::WeakReference<DeleteListener>> listeners;

    {
        const juce::ScopedLock sl (deleteListenerLock);
        listeners = deleteListeners;
    }

    // Runs in the order of registration, the reverse of sendDeleteNotification().
    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->rebuildRequested (forceUpdate);
}

void Processor::sendRebuildMessage (bool forceUpdate)
{
    // A pending rebuild of this module or of one above it will cover this request, so at most one
    // job is posted for them.
    for (auto* p = this; p != nullptr; p = p->getCachedParent())
        if (p->rebuildPending.load())
            return;

    rebuildPending.store (true);

    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    mc->getLockFreeDispatcher().callOnMessageThread (this, [forceUpdate] (Dispatchable* d)
    {
        auto* start = dynamic_cast<Processor*> (d);

        if (start == nullptr)
            return Dispatchable::Status::done;

        auto hasPendingAncestor = [] (Processor* p)
        {
            for (auto* a = p->getCachedParent(); a != nullptr; a = a->getCachedParent())
                if (a->rebuildPending.load())
                    return true;

            return false;
        };

        auto* reached = start;

        // A module above may have asked for a rebuild after this job was posted. The climb goes on
        // past modules that are not pending: if only the grandparent is, it passes the parent and
        // stops at the grandparent.
        while (hasPendingAncestor (reached))
            reached = reached->getCachedParent();

        // A listener may delete the module during the rebuild, so it is looked up again before its
        // flag is touched.
        const juce::WeakReference<Processor> weakStart (start);

        reached->notifyRebuildRequested (forceUpdate);

        // Clears the flags only after the listeners ran, so requests made by them for this module
        // are absorbed by the rebuild in progress.
        if (auto* p = weakStart.get(); p != nullptr && p->rebuildPending.load())
            p->clearRebuildPending();

        return Dispatchable::Status::done;
    });
}

//==============================================================================
juce::ValueTree Processor::storeAsValueTree() const
{
    juce::ValueTree v (ProcessorIds::Processor);

    v.setProperty (ProcessorIds::Type, getType().toString(), nullptr);
    v.setProperty (ProcessorIds::ID, getId(), nullptr);
    v.setProperty (ProcessorIds::Bypassed, isBypassed(), nullptr);

    // The editor states (all of them flags) as their texts, "1" or "0", in the order they were
    // first set: what they were as the attributes of an XML element read back into a tree,
    // made without the element (whose attribute names each took a look-up in JUCE's string pool).
    juce::ValueTree editorStates (ProcessorIds::EditorStates);

    {
        // Setting a flag for the first time adds an entry to the set, which must not happen during
        // the walk.
        const juce::ScopedLock sl (editorStateLock);

        for (const auto& state : editorStateValues)
            editorStates.setProperty (state.name, state.value.toString(), nullptr);
    }

    v.addChild (editorStates, -1, nullptr);

    juce::ValueTree children (ProcessorIds::ChildProcessors);

    // The nodes follow the order of the children. restoreChainChildren() depends on this when it
    // skips nodes by position.
    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            children.addChild (child->storeAsValueTree(), i, nullptr);

    v.addChild (children, -1, nullptr);
    return v;
}

void Processor::restoreFromValueTree (const juce::ValueTree& v)
{
    // The editor states are the editor's business: the module keeps its own (a stored tree may
    // come from another editor's view).
    setBypassed ((bool) v.getProperty (ProcessorIds::Bypassed, false), dispatch::dontDispatch);

    const auto childProcessors = v.getChildWithName (ProcessorIds::ChildProcessors);

    // A module restored from its own state in a user preset leaves its children alone; a
    // chain rebuilt then would have given them their defaults, since they are not restored.
    if (isRestoringModuleState())
        return;

    // A tree without a child list still gets here with an invalid list: the chain is emptied and
    // nothing is added.
    if (dynamic_cast<Chain*> (this) != nullptr)
        restoreChainChildren (childProcessors);

    // Matches by id, not by position, because a node that could not be built shifts the children
    // after it. With nodes A, B and C and B refused, C is child 1 but takes its state from node 2.
    for (int i = 0; i < getNumChildProcessors(); ++i)
    {
        auto* child = getChildProcessor (i);

        if (child == nullptr)
            continue;

        const auto childId = child->getId();

        for (const auto& node : childProcessors)
        {
            // The first node with the id is used. A child without a node keeps the state it has.
            if (node.getProperty (ProcessorIds::ID).toString() == childId)
            {
                child->restoreFromValueTree (node);
                break;
            }
        }
    }
}

void Processor::restoreChainChildren (const juce::ValueTree& childProcessors)
{
    // The cast is not checked: call this only on a chain, as restoreFromValueTree() does.
    auto* chain = dynamic_cast<Chain*> (this);
    auto* handler = chain->getHandler();
    auto* mc = getMainController();

    if (handler == nullptr || mc == nullptr)
        return;

    const bool wasAttached = isAttachedToTree();

    // The list shrinks with each removal, so index 0 is always the next module. The starting count
    // limits the passes: three modules give n = 2, 1, 0.
    for (int n = handler->getNumProcessors(); --n >= 0;)
    {
        if (auto* p = handler->getProcessor (0))
        {
            handler->remove (p, false);
            // The module is not deleted here but handed on for its later removal.
            mc->getGlobalAsyncModuleHandler().removeAsync (p, {});
        }
    }

    // Emptying the chain may have changed its attached flag. It is put back before children are
    // added, under both engine locks, which are released again at the end of this block.
    if (isAttachedToTree() != wasAttached)
    {
        LockHelpers::ScopedLock itLock (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
        LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
        setAttachedToTree (wasAttached);
    }

    // The new children are restored from their nodes once they are all in.
    addingRestoredChildren.store (true);
    // Clears the flag on every way out, so it is already false when restoreFromValueTree() goes on
    // to restore the children.
    const juce::ScopeGuard addedAll { [this] { addingRestoredChildren.store (false); } };

    for (int i = 0; i < childProcessors.getNumChildren(); ++i)
    {
        const auto node = childProcessors.getChild (i);

        // Children that are still there after the emptying are built in, and their nodes come
        // first. With 3 of them and 5 nodes, nodes 0 to 2 are skipped and 3 and 4 are built. If
        // node 3 fails, the count stays 3 and node 4 is still built.
        if (! node.hasType (ProcessorIds::Processor) || i < getNumChildProcessors())
            continue;

        const auto typeText = node.getProperty (ProcessorIds::Type).toString();
        const auto id = node.getProperty (ProcessorIds::ID).toString();

        // Stays null without a factory, with an empty type text or when the factory returns
        // nothing; all three end in the console message below.
        Processor* newChild = nullptr;

        // A stored type that the chain refuses (a voice modulator in the root's gain chain) is
        // skipped as an unknown one: the chain holds only what its factory allows.
        if (auto* factory = chain->getFactoryType(); factory != nullptr && typeText.isNotEmpty())
            newChild = factory->createAllowedProcessor (juce::Identifier (typeText), id, node);

        if (newChild != nullptr)
        {
            handler->add (newChild, nullptr);
        }
        else
        {
            // A node that cannot be built is left out; its siblings are still restored below.
            mc->getConsoleHandler().addConsoleMessage ("The Processor (" + typeText + ") " + id + "could not be generated. Skipping!",
                                                      MainController::CodeHandler::Error, this);
        }
    }
}

} // namespace kobu
