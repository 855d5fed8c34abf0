/*
 * Lets a script inspect and change which source channel of a module feeds which destination or
 * send. Plain functions convert the arguments and forward to the members, which fetch the module's
 * matrix again on each call, since it can be null. Removals, added sends and clear() go through
 * write(), which locks the matrix, runs a small change function and refreshes the connected
 * channels; addConnection() and setNumChannels() call the matrix directly. In a stereo pair
 * matrix, a removal that leaves fewer than two entries sets a default one.
 */
#include "scripting/objects/ScriptRoutingMatrix.h"

#include "core/modules/Processor.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // An unchecked cast. It holds because only this class's constructor registers the functions
    // below; using them on an object of another class would be undefined behaviour.
    ScriptRoutingMatrix& matrixOf (ApiClass* o) noexcept    { return static_cast<ScriptRoutingMatrix&> (*o); }

    namespace matrixMethods
    {
        using V = const juce::var&;

        juce::var addConnection (ApiClass* o, V s, V d)         { return matrixOf (o).addConnection ((int) s, (int) d); }
        juce::var removeConnection (ApiClass* o, V s, V d)      { return matrixOf (o).removeConnection ((int) s, (int) d); }
        juce::var addSendConnection (ApiClass* o, V s, V d)     { return matrixOf (o).addSendConnection ((int) s, (int) d); }
        juce::var removeSendConnection (ApiClass* o, V s, V d)  { return matrixOf (o).removeSendConnection ((int) s, (int) d); }
        juce::var clear (ApiClass* o)                           { matrixOf (o).clear(); return juce::var::undefined(); }
        juce::var getSourceGainValue (ApiClass* o, V c)         { return matrixOf (o).getSourceGainValue ((int) c); }
        juce::var setNumChannels (ApiClass* o, V n)             { matrixOf (o).setNumChannels ((int) n); return juce::var::undefined(); }
        juce::var getNumSourceChannels (ApiClass* o)            { return matrixOf (o).getNumSourceChannels(); }
        juce::var getNumDestinationChannels (ApiClass* o)       { return matrixOf (o).getNumDestinationChannels(); }
        // The var is passed on unconverted here and in the next function, since both a number and
        // a list are accepted.
        juce::var getSourceChannelsForDestination (ApiClass* o, V d) { return matrixOf (o).getSourceChannelsForDestination (d); }
        juce::var getDestinationChannelForSource (ApiClass* o, V s)  { return matrixOf (o).getDestinationChannelForSource (s); }
    }

    RoutableProcessor::MatrixData* matrixOfModule (Processor* p) noexcept
    {
        auto* r = dynamic_cast<RoutableProcessor*> (p);
        return r != nullptr ? &r->getMatrix() : nullptr;
    }

    bool inRange (const RoutableProcessor::MatrixData& m, int source, int destination) noexcept
    {
        return juce::isPositiveAndBelow (source, m.getNumSourceChannels())
            && juce::isPositiveAndBelow (destination, m.getNumDestinationChannels());
    }

    // A stored destination can lie beyond the present destination count and is then reported like
    // no connection: with two destinations, a stored 5 gives -1.
    int effectiveDestination (const RoutableProcessor::MatrixData& m, int source) noexcept
    {
        const auto d = m.getConnectionForSourceChannel (source);
        return juce::isPositiveAndBelow (d, m.getNumDestinationChannels()) ? d : -1;
    }

    // Counts all slots up to maxNumChannels, not just the sources in use, so an entry in a higher
    // slot also weighs in the stereo pair tests.
    int countConnections (const RoutableProcessor::MatrixData& m, bool sends) noexcept
    {
        int n = 0;

        for (int i = 0; i < RoutableProcessor::maxNumChannels; ++i)
            n += (sends ? m.getSendForSourceChannel (i) : m.getConnectionForSourceChannel (i)) != -1 ? 1 : 0;

        return n;
    }

    /** The connection rule of removeConnection(), for a source in range; the caller holds the lock. */
    void disconnect (RoutableProcessor::MatrixData& m, int source) noexcept
    {
        // In a stereo pair with 2 to 0 and 3 to 1, disconnecting 3 leaves one connection, so 3 % 2
        // = 1 sets 1 to 1. With just 0 to 0 and 1 to 1, disconnecting 1 puts the same connection
        // back.
        m.setConnection (source, -1);

        if (m.isStereoPairMatrix() && countConnections (m, false) < 2)
            m.setConnection (source % 2, source % 2);
    }
}

//==============================================================================
ScriptRoutingMatrix::ScriptRoutingMatrix (ProcessorWithScriptingContent* processor, Processor* m)
    : ConstScriptingObject (processor, 2),
      module (m)
{
    // These constants keep the counts from construction, or -1 without a matrix. The two count
    // getters read the present numbers and give 0 without one.
    auto* matrix = matrixOfModule (m);
    addConstant ("NumInputs", matrix != nullptr ? matrix->getNumSourceChannels() : -1);
    addConstant ("NumOutputs", matrix != nullptr ? matrix->getNumDestinationChannels() : -1);

    if (m != nullptr && m->getId().isNotEmpty())
        setInstanceName (m->getId());

    registerMethod2 ("addConnection", matrixMethods::addConnection);
    registerMethod2 ("removeConnection", matrixMethods::removeConnection);
    registerMethod2 ("addSendConnection", matrixMethods::addSendConnection);
    registerMethod2 ("removeSendConnection", matrixMethods::removeSendConnection);
    registerMethod0 ("clear", matrixMethods::clear);
    registerMethod1 ("getSourceGainValue", matrixMethods::getSourceGainValue);
    registerMethod1 ("setNumChannels", matrixMethods::setNumChannels);
    registerMethod0 ("getNumSourceChannels", matrixMethods::getNumSourceChannels);
    registerMethod0 ("getNumDestinationChannels", matrixMethods::getNumDestinationChannels);
    registerMethod1 ("getSourceChannelsForDestination", matrixMethods::getSourceChannelsForDestination);
    registerMethod1 ("getDestinationChannelForSource", matrixMethods::getDestinationChannelForSource);
}

ScriptRoutingMatrix::~ScriptRoutingMatrix() = default;

juce::Identifier ScriptRoutingMatrix::getObjectName() const
{
    static const juce::Identifier name ("RoutingMatrix");
    return name;
}

juce::String ScriptRoutingMatrix::getDisplayName() const
{
    if (auto* p = module.get())
        return p->getId();

    return "Invalid";
}

RoutableProcessor::MatrixData* ScriptRoutingMatrix::getMatrix() const noexcept
{
    return matrixOfModule (module.get());
}

// The change function must return true if it altered the matrix: that alone triggers the refresh,
// and it is also the result the callers hand on.
template <typename Change>
bool ScriptRoutingMatrix::write (Change&& change)
{
    auto* m = getMatrix();

    if (m == nullptr || ! ensureObjectExists())
        return false;

    bool result = false;

    // A thread that already holds the write lock is not made to take it again, since on a plain
    // spin lock it would wait for itself.
    if (m->getLock().isWriteLockedByCurrentThread())
    {
        result = change (*m);
    }
    else
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (m->getLock());
        result = change (*m);
    }

    // Runs after the scope above has released its lock; in the nested case the caller still holds
    // it.
    if (result)
        m->refreshConnectedChannels();

    return result;
}

//==============================================================================
bool ScriptRoutingMatrix::addConnection (int source, int destination)
{
    auto* m = getMatrix();
    return m != nullptr && ensureObjectExists() && m->addConnection (source, destination);
}

bool ScriptRoutingMatrix::removeConnection (int source, int destination)
{
    return write ([source, destination] (RoutableProcessor::MatrixData& m)
    {
        if (! inRange (m, source, destination))
            return false;

        // A source has one destination entry, so the source alone decides what is cleared; the
        // destination only has to be in range.
        disconnect (m, source);
        return true;
    });
}

bool ScriptRoutingMatrix::addSendConnection (int source, int destination)
{
    return write ([source, destination] (RoutableProcessor::MatrixData& m)
    {
        if (! inRange (m, source, destination))
            return false;

        // Set before counting, so the new send is in the total. With sends on 0 and 1, adding one
        // on 2 makes three; the loop visits the even sources, clears 0 and leaves 1 and 2.
        m.setSendConnection (source, destination);

        // A stereo pair keeps one send per parity.
        if (m.isStereoPairMatrix() && countConnections (m, true) > 2)
            for (int i = source % 2; i < m.getNumSourceChannels(); i += 2)
                if (i != source)
                    m.setSendConnection (i, -1);

        return true;
    });
}

bool ScriptRoutingMatrix::removeSendConnection (int source, int destination)
{
    return write ([source, destination] (RoutableProcessor::MatrixData& m)
    {
        if (! inRange (m, source, destination))
            return false;

        // Follows the pair rule of disconnect(), but for sends: with 2 to 0 and 3 to 1, removing 3
        // leaves one send, and 1 to 1 is set.
        m.setSendConnection (source, -1);

        if (m.isStereoPairMatrix() && countConnections (m, true) < 2)
            m.setSendConnection (source % 2, source % 2);

        return true;
    });
}

void ScriptRoutingMatrix::clear()
{
    // The arrays are reset under the lock too: the audio thread reads them.
    write ([] (RoutableProcessor::MatrixData& m)
    {
        // Slots above the present sources are reset too. countConnections() reads them, so a
        // leftover there could hold the count at two and keep disconnect() from restoring the
        // pair.
        for (int i = 0; i < RoutableProcessor::maxNumChannels; ++i)
        {
            m.setConnection (i, i < 2 ? i : -1);
            m.setSendConnection (i, -1);
        }

        m.resetPeaks();

        // Outside a stereo pair the two first connections go too; a pair brings them back.
        for (int source = 0; source < 2; ++source)
            if (m.getNumSourceChannels() > source && m.getNumDestinationChannels() > source)
                disconnect (m, source);

        return true;
    });
}

double ScriptRoutingMatrix::getSourceGainValue (int channel) const
{
    auto* m = getMatrix();

    // A missing module and a channel out of range also read as 0.0, the same value as silence.
    if (m == nullptr || ! ensureObjectExists() || ! juce::isPositiveAndBelow (channel, m->getNumSourceChannels()))
        return 0.0;

    // 0.0 only while another thread writes the matrix: a reader beside this one never
    // makes the level read give up, and the writing thread itself reads at once.
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (m->getLock());
    return sl.isLocked() ? (double) m->getSourcePeak (channel) : 0.0;
}

void ScriptRoutingMatrix::setNumChannels (int numSourceChannels)
{
    auto* m = getMatrix();

    // Zero passes this test, as do numbers up to maxNumChannels. A negative or larger number
    // changes nothing.
    if (m == nullptr || ! juce::isPositiveAndNotGreaterThan (numSourceChannels, RoutableProcessor::maxNumChannels)
        || ! m->resizingIsAllowed())
        return;

    m->setNumSourceChannels (numSourceChannels);
    m->setNumAllowedConnections (numSourceChannels);
}

int ScriptRoutingMatrix::getNumSourceChannels() const
{
    auto* m = getMatrix();
    return m != nullptr ? m->getNumSourceChannels() : 0;
}

int ScriptRoutingMatrix::getNumDestinationChannels() const
{
    auto* m = getMatrix();
    return m != nullptr ? m->getNumDestinationChannels() : 0;
}

juce::var ScriptRoutingMatrix::getSourceChannelsForDestination (const juce::var& destination) const
{
    // A list is answered entry by entry through recursion, so nested lists keep their shape and an
    // empty list gives an empty list.
    if (auto* list = destination.getArray())
    {
        juce::Array<juce::var> results;

        for (const auto& d : *list)
            results.add (getSourceChannelsForDestination (d));

        return results;
    }

    auto* m = getMatrix();

    if (m == nullptr || ! ensureObjectExists())
        return -1;

    juce::Array<juce::var> sources;

    for (int s = 0; s < m->getNumSourceChannels(); ++s)
        if (effectiveDestination (*m, s) == (int) destination)
            sources.add (s);

    // The answer has three shapes. With 0 to 0, 1 to 1 and 2 to 0, destination 0 gives the list
    // [0, 2], destination 1 the number 1 and destination 3 gives -1; asking for [0, 1] gives [[0,
    // 2], 1].
    if (sources.isEmpty())
        return -1;

    return sources.size() == 1 ? sources.getFirst() : juce::var (sources);
}

juce::var ScriptRoutingMatrix::getDestinationChannelForSource (const juce::var& source) const
{
    if (auto* list = source.getArray())
    {
        juce::Array<juce::var> results;

        for (const auto& s : *list)
            results.add (getDestinationChannelForSource (s));

        return results;
    }

    auto* m = getMatrix();

    // The source is checked before it is used as an index. The script gets the same -1 for a
    // missing module, a source out of range and an unconnected source.
    if (m == nullptr || ! ensureObjectExists() || ! juce::isPositiveAndBelow ((int) source, m->getNumSourceChannels()))
        return -1;

    return effectiveDestination (*m, (int) source);
}

} // namespace kobu::ScriptingObjects
