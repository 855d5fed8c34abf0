#include "scripting/components/ScriptSliderMatrixCableConnection.h"

#include "core/modulation/MatrixIds.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/Modulator.h"
#include "identifiers/EngineDataIds.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/PooledUIUpdater.h"
#include "update/IntervalSteps.h"

#include <cmath>
#include <memory>

namespace kobu::ScriptingApi
{

using Connection = Content::ScriptSlider::MatrixCableConnection;
using Cable = vantra::routing::GlobalRoutingManager::Cable;

//==============================================================================
/** The slider's range and the target lists, shared by the connection and its display query. */
struct Connection::SharedState : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<SharedState>;

    ReadWriteSpinLock lock;
    juce::ReferenceCountedArray<Target> allTargets, scaleTargets, addTargets;
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    bool isPlainRange = true;

    /** Puts every target into the list of its mode. Under the write side. */
    void sortByMode();

    double normalise (double v) const
    {
        if (isPlainRange)
            return v;

        const auto length = range.end - range.start;

        if (! (length > 0.0))
            return 0.0;

        if (range.skew != 1.0)
            return std::pow (juce::jmax (0.0, (v - range.start) / length), range.skew);

        if (range.interval != 0.0)
            return (kobu::IntervalSteps::truncateToStep (v, range.interval) - range.start) / length;

        return (v - range.start) / length;
    }

    double denormalise (double v) const
    {
        if (isPlainRange)
            return v;

        const auto length = range.end - range.start;

        if (range.skew != 1.0)
            return v > 0.0 ? range.start + length * std::exp (std::log (v) / range.skew) : range.start;

        auto x = range.start + length * v;

        if (range.interval != 0.0)
            x = range.start + range.interval * std::floor ((x - range.start) / range.interval + 1.0e-9);

        return x;
    }

    /** The modulated normalised value; the list walk needs the read side. */
    double modulate (double v) const noexcept;

    /** As modulate(), and what the display needs of it: every voice-start target keeps its
        factor or contribution for its timer, and the sender, unless its source is a voice-start
        one, writes it n times into its display ring. Under the read side.
    */
    double modulateAndRecord (double v, const Target* sender, int n) const noexcept;
};

//==============================================================================
/** One matrix row aimed at the target: a cable target of its source modulator's cable, with
    the ring that shows what it does to the value.
*/
class Connection::Target : public juce::ReferenceCountedObject,
                           public vantra::routing::GlobalRoutingManager::CableTargetBase,
                           public PooledUIUpdater::SimpleTimer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Target>;

    /** The samples of the display ring: a second at 44.1 kHz, in values of 8 samples. */
    static constexpr int displayLength = 5513;

    class AuxTarget;

    Target (Connection& c, const juce::ValueTree& r);
    ~Target() override;

    juce::String getTargetId() const override           { return "CableMatrix"; }

    /** The source's value: stored (inverted when the row says so), then the update. */
    void sendValue (double v) override
    {
        v = juce::jlimit (0.0, 1.0, v);
        value.store (inverted.load() ? 1.0 - v : v);

        // The cable's first value, given while the target joins it, is only stored: the
        // target is not in the lists yet, or the lists are being rebuilt.
        if (! joining.load())
            connection.updateValue (this);
    }

    /** Writes the last factor or contribution of a voice-start source, as many times as the
        control rate asks for the time since the last call (at most 30 ms). Message thread.
    */
    void timerCallback() override;

    /** Reads the row's settings: a new source index moves the target to that cable (and
        decides whether its timer runs), a new auxiliary index to that auxiliary cable.
    */
    void updateFromRow (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager);

    /** Leaves the cables and stops the timer; nothing reaches the target afterwards. */
    void detach();

    /** The intensity, scaled by the auxiliary source when there is one. */
    double getEffectiveIntensity() const noexcept;

    double getFactor() const noexcept
    {
        const auto i = getEffectiveIntensity();
        return 1.0 - i + i * value.load();
    }

    double getContribution() const noexcept
    {
        const auto i = getEffectiveIntensity();
        const auto v = value.load();
        return mode.load() == 2 ? i * (2.0 * v - 1.0) : i * v;
    }

    /** Records what the target does: kept for the timer of a voice-start source, else written
        n times into the ring (n > 0 on an audio thread only). Under the read side.
    */
    void record (double effect, int n) const noexcept
    {
        if (isVoiceStart.load())
            lastValue.store (effect);
        else if (n > 0)
            displayBuffer->writeConstant (effect, n);
    }

    const juce::ValueTree& getRow() const noexcept      { return row; }
    bool isScaling() const noexcept                     { return mode.load() == 0; }
    int getMode() const noexcept                        { return mode.load(); }
    int getSourceIndex() const noexcept                 { return sourceIndex.load(); }
    double getIntensity() const noexcept                { return intensity.load(); }
    double getValue() const noexcept                    { return value.load(); }
    bool isFedAtVoiceStart() const noexcept             { return isVoiceStart.load(); }
    SimpleRingBuffer::Ptr getDisplayBuffer() const      { return displayBuffer; }

private:
    static double sanitised (const juce::var& v)
    {
        const auto d = (double) v;
        return std::isfinite (d) ? d : 0.0;
    }

    void leaveCable();
    void updateSource (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager);
    void updateAuxTarget (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager);

    MainController* mc = nullptr;
    std::atomic<juce::uint32> lastTime { 0 };
    std::atomic<bool> isVoiceStart { false };
    mutable std::atomic<double> lastValue { 0.0 };
    Connection& connection;
    juce::ValueTree row;
    SimpleRingBuffer::Ptr displayBuffer;
    std::unique_ptr<AuxTarget> auxTarget;
    int auxIndex = -1;
    Cable::Ptr cable;
    std::atomic<int> sourceIndex { -1 };
    std::atomic<bool> joining { false };
    std::atomic<double> intensity { 0.0 }, value { 0.0 };
    std::atomic<int> mode { 0 };
    std::atomic<bool> inverted { false };

    JUCE_DECLARE_NON_COPYABLE (Target)
};

//==============================================================================
/** The auxiliary source of a row: its cable's value scales the row's intensity. */
class Connection::Target::AuxTarget : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    AuxTarget (Target& t, double intensityOfSource) : target (t), auxIntensity (intensityOfSource) {}

    ~AuxTarget() override
    {
        leaveCable();
    }

    juce::String getTargetId() const override           { return "CableMatrixAux"; }

    /** Stored; a row fed at voice start only (whose own cable is quiet while the auxiliary
        source moves) updates the value now.
    */
    void sendValue (double v) override
    {
        value.store (juce::jlimit (0.0, 1.0, v));

        if (! joining.load() && target.isFedAtVoiceStart())
            target.connection.updateValue();
    }

    /** Joins the cable (none: the target receives nothing). */
    void join (Cable* newCable)
    {
        leaveCable();
        cable = newCable;

        if (cable != nullptr)
        {
            joining.store (true);
            cable->addTarget (this);
            joining.store (false);
        }
    }

    void leaveCable()
    {
        if (auto c = cable)
        {
            cable = nullptr;
            c->removeTarget (this);
        }
    }

    /** The factor of the row's intensity: A * a + 1 - A. */
    double getScale() const noexcept
    {
        const auto a = auxIntensity.load();
        return a * value.load() + 1.0 - a;
    }

    void setAuxIntensity (double newIntensity) noexcept { auxIntensity.store (newIntensity); }

private:
    Target& target;
    Cable::Ptr cable;
    std::atomic<double> value { 0.0 }, auxIntensity { 0.0 };
    std::atomic<bool> joining { false };

    JUCE_DECLARE_NON_COPYABLE (AuxTarget)
};

//==============================================================================
Connection::Target::Target (Connection& c, const juce::ValueTree& r)
    : PooledUIUpdater::SimpleTimer (c.getMainController() != nullptr ? c.getMainController()->getGlobalUIUpdater() : nullptr, false),
      mc (c.getMainController()),
      connection (c),
      row (r),
      displayBuffer (new SimpleRingBuffer())
{
    if (mc != nullptr)
        displayBuffer->setGlobalUIUpdater (mc->getGlobalUIUpdater());

    // A plain ring: the modulation plot's own kind would round the length to a power of two.
    auto* properties = new SimpleRingBuffer::PropertyObject (displayBuffer.get());
    displayBuffer->setPropertyObject (properties);
    properties->setProperty (RingBufferIds::BufferLength, displayLength);
}

Connection::Target::~Target()
{
    detach();
}

void Connection::Target::detach()
{
    stop();
    auxTarget.reset();
    leaveCable();
}

void Connection::Target::leaveCable()
{
    if (auto c = cable)
    {
        cable = nullptr;
        c->removeTarget (this);
    }
}

double Connection::Target::getEffectiveIntensity() const noexcept
{
    const auto i = intensity.load();

    if (auto* aux = auxTarget.get())
        return i * aux->getScale();

    return i;
}

void Connection::Target::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto dt = juce::jmin (0.03, (double) (now - lastTime.exchange (now)) / 1000.0);

    auto* chain = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    const auto numValues = chain != nullptr ? (int) (chain->getSampleRate() * dt * 0.125) : 0;

    if (numValues > 0)
        displayBuffer->writeConstant (lastValue.load(), numValues);
}

void Connection::Target::updateFromRow (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager)
{
    intensity.store (juce::jlimit (-1.0, 1.0, sanitised (row[MatrixIds::Intensity])));
    mode.store ((int) row[MatrixIds::Mode]);
    inverted.store ((bool) row[MatrixIds::Inverted]);
    updateAuxTarget (sourceNames, manager);
    updateSource (sourceNames, manager);
}

void Connection::Target::updateAuxTarget (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager)
{
    const auto newIndex = row.hasProperty (MatrixIds::AuxIndex) ? (int) row[MatrixIds::AuxIndex] : -1;
    const auto newIntensity = sanitised (row[MatrixIds::AuxIntensity]);

    if (newIndex == auxIndex)
    {
        if (auxTarget != nullptr)
            auxTarget->setAuxIntensity (newIntensity);

        return;
    }

    auxIndex = newIndex;
    auxTarget.reset();

    if (newIndex == -1)
        return;

    // An index outside the list names no cable: the auxiliary target receives nothing.
    auto aux = std::make_unique<AuxTarget> (*this, newIntensity);
    const auto name = juce::isPositiveAndBelow (newIndex, sourceNames.size()) ? sourceNames[newIndex] : juce::String();

    if (name.isNotEmpty())
        aux->join (dynamic_cast<Cable*> (manager.getSlotBase (name, vantra::routing::GlobalRoutingManager::SlotType::Cable).get()));

    auxTarget = std::move (aux);
}

void Connection::Target::updateSource (const juce::StringArray& sourceNames, vantra::routing::GlobalRoutingManager& manager)
{
    const auto newSource = (int) row[MatrixIds::SourceIndex];

    if (newSource == sourceIndex.load() && cable != nullptr)
        return;

    leaveCable();
    sourceIndex.store (newSource);

    const auto name = juce::isPositiveAndBelow (newSource, sourceNames.size()) ? sourceNames[newSource] : juce::String();

    // A voice-start source sends a value per note: the timer keeps its plot moving.
    isVoiceStart.store (connection.voiceStartSources[newSource]);
    lastTime.store (juce::Time::getMillisecondCounter());
    startOrStop (isVoiceStart.load());

    if (name.isEmpty())
        return;

    cable = dynamic_cast<Cable*> (manager.getSlotBase (name, vantra::routing::GlobalRoutingManager::SlotType::Cable).get());

    if (cable != nullptr)
    {
        joining.store (true);
        cable->addTarget (this);
        joining.store (false);
    }
}

//==============================================================================
void Connection::SharedState::sortByMode()
{
    scaleTargets.clearQuick();
    addTargets.clearQuick();

    for (auto* t : allTargets)
        (t->isScaling() ? scaleTargets : addTargets).add (t);
}

double Connection::SharedState::modulate (double v) const noexcept
{
    for (auto* t : scaleTargets)
        v *= t->getFactor();

    for (auto* t : addTargets)
        v += t->getContribution();

    return juce::jlimit (0.0, 1.0, v);
}

double Connection::SharedState::modulateAndRecord (double v, const Target* sender, int n) const noexcept
{
    for (auto* t : scaleTargets)
    {
        const auto factor = t->getFactor();
        v *= factor;
        t->record (factor, t == sender ? n : 0);
    }

    for (auto* t : addTargets)
    {
        const auto contribution = t->getContribution();
        v += contribution;
        t->record (contribution, t == sender ? n : 0);
    }

    return juce::jlimit (0.0, 1.0, v);
}

//==============================================================================
/** The display state of the slider widget, from the shared lists. */
class Connection::DisplayQuery : public ModulationDisplayValue::QueryFunction
{
public:
    explicit DisplayQuery (SharedState::Ptr s) : state (std::move (s)) {}

    bool dragModulationIntensities (Processor*, bool, float) override     { return true; }

    ModulationDisplayValue getModulationDisplayValue (Processor*, juce::NormalisableRange<double> range, double value) const override
    {
        ModulationDisplayValue d;
        const auto length = range.end - range.start;
        const auto p = length > 0.0 ? juce::jlimit (0.0, 1.0, range.convertTo0to1 (juce::jlimit (range.start, range.end, value))) : 0.0;

        double lo = p, hi = p, s = p, a = 0.0;

        {
            const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (state->lock);

            if (sl.isLocked())
            {
                for (auto* t : state->scaleTargets)
                {
                    const auto i = t->getIntensity();
                    d.modulationActive = true;
                    lo = juce::jmin (lo, (1.0 - i) * p);
                    s *= i * t->getValue() + 1.0 - i;
                }

                for (auto* t : state->addTargets)
                {
                    const auto i = t->getIntensity();
                    d.modulationActive = true;
                    hi += i;
                    a += t->getMode() == 2 ? i * (2.0 * t->getValue() - 1.0) : i * t->getValue();

                    if (t->getMode() == 2)
                        lo -= i;
                }
            }
        }

        d.valueNormalized = p;
        d.scaledValue = s;
        d.addValue = juce::jlimit (0.0, 1.0, s + a) - s;
        d.modMinValue = juce::jlimit (0.0, 1.0, juce::jmin (lo, hi));
        d.modMaxValue = juce::jlimit (0.0, 1.0, juce::jmax (lo, hi));
        d.lastModValue = 0.0;
        return d;
    }

private:
    SharedState::Ptr state;
};

Connection::MatrixCableConnection (ScriptSlider& s, GlobalModulationLinks& c, const juce::String& id)
    : MatrixConnectionBase (s, c, id),
      state (new SharedState())
{
    state->range = getSliderRange (s);
    state->isPlainRange = state->range.start == 0.0 && state->range.end == 1.0 && state->range.skew == 1.0;

    if (auto* mc = getMainController())
        routingManager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);

    // Every modulator of the container drives its own cable while the connection lives.
    if (routingManager != nullptr)
    {
        for (int i = 0; i < c.getNumMatrixSources(); ++i)
        {
            auto* m = c.getMatrixSource (i);
            sourceNames.add (m != nullptr ? m->getId() : juce::String());
            voiceStartSources.add (dynamic_cast<VoiceStartModulator*> (m) != nullptr);

            if (m == nullptr)
                continue;

            if (auto cable = dynamic_cast<Cable*> (routingManager->getSlotBase (sourceNames.strings.getLast(), vantra::routing::GlobalRoutingManager::SlotType::Cable).get()))
            {
                c.registerMatrixConnection (m, cable, true);
                cableRegistrations.add (cable);
            }
        }
    }

    if (auto* sp = s.getScriptProcessor())
        sp->setModulationQueryFunction (getSliderIndex(), nullptr, new DisplayQuery (state));

    for (auto row : matrixData)
        if (aimsAtTarget (row))
            addTarget (row);

    matrixData.addListener (this);
}

Connection::~MatrixCableConnection()
{
    matrixData.removeListener (this);
    closing.store (true);

    // The targets leave their cables first: no audio thread reaches this object afterwards.
    juce::ReferenceCountedArray<Target> released;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (state->lock);
        released.swapWith (state->allTargets);
        state->scaleTargets.clear();
        state->addTargets.clear();
    }

    release (released);

    if (container.get() != nullptr)
        for (int i = 0; i < links->getNumMatrixSources(); ++i)
            if (auto* m = links->getMatrixSource (i))
                for (auto& cable : cableRegistrations)
                    links->registerMatrixConnection (m, cable.get(), false);
}

bool Connection::aimsAtTarget (const juce::ValueTree& row) const
{
    return targetId.isNotEmpty() && row[MatrixIds::TargetId].toString() == targetId;
}

int Connection::getNumTargets() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (state->lock);
    return state->allTargets.size();
}

//==============================================================================
void Connection::addTarget (const juce::ValueTree& row)
{
    const auto source = (int) row[MatrixIds::SourceIndex];

    if (! juce::isPositiveAndBelow (source, sourceNames.size()) || routingManager == nullptr)
        return;

    Target::Ptr t (new Target (*this, row));
    t->updateFromRow (sourceNames, *routingManager);

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (state->lock);
        state->allTargets.add (t);
        (t->isScaling() ? state->scaleTargets : state->addTargets).add (t);
    }

    updateValue();
}

void Connection::removeTarget (const juce::ValueTree& row)
{
    juce::ReferenceCountedArray<Target> released;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (state->lock);

        for (auto* t : state->allTargets)
        {
            if (t->getRow() == row)
            {
                released.add (t);
                state->allTargets.removeObject (t);
                state->scaleTargets.removeObject (t);
                state->addTargets.removeObject (t);
                break;
            }
        }
    }

    if (released.isEmpty())
        return;

    release (released);
    updateValue();
}

void Connection::release (juce::ReferenceCountedArray<Target>& targets)
{
    for (auto* t : targets)
        t->detach();

    // A target is a timer of the message thread: deleted there, it never dies in a tick.
    if (! targets.isEmpty() && juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        auto kept = std::make_shared<juce::ReferenceCountedArray<Target>>();
        kept->swapWith (targets);
        juce::MessageManager::callAsync ([kept] { kept->clear(); });
    }

    targets.clear();
}

void Connection::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (aimsAtTarget (child))
        addTarget (child);
}

void Connection::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    removeTarget (child);
}

void Connection::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree.getParent() != matrixData)
        return;

    if (id == MatrixIds::TargetId)
    {
        removeTarget (tree);

        if (aimsAtTarget (tree))
            addTarget (tree);

        return;
    }

    Target::Ptr target;

    {
        const ReadWriteSpinLock::ScopedReadLock sl (state->lock);

        for (auto* t : state->allTargets)
            if (t->getRow() == tree)
                target = t;
    }

    if (target == nullptr)
    {
        // A row that had no valid source may have one now.
        if (id == MatrixIds::SourceIndex && aimsAtTarget (tree))
            addTarget (tree);

        return;
    }

    if (id == MatrixIds::SourceIndex && ! juce::isPositiveAndBelow ((int) tree[id], sourceNames.size()))
    {
        // The lists hold the last reference, which goes on the message thread.
        target = nullptr;
        removeTarget (tree);
        return;
    }

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (state->lock);
        target->updateFromRow (sourceNames, *routingManager);
        state->sortByMode();
    }

    updateValue();
}

//==============================================================================
SimpleRingBuffer::Ptr Connection::getDisplayBuffer (int sourceIndex) const
{
    const ReadWriteSpinLock::ScopedReadLock sl (state->lock);

    for (auto* t : state->allTargets)
        if (t->getSourceIndex() == sourceIndex)
            return t->getDisplayBuffer();

    return nullptr;
}

ProcessorRangeReference Connection::getTargetData (int sourceIndex) const
{
    int rowMode = 0;

    {
        const ReadWriteSpinLock::ScopedReadLock sl (state->lock);

        for (auto* t : state->allTargets)
        {
            if (t->getSourceIndex() == sourceIndex)
            {
                rowMode = t->getMode();
                break;
            }
        }
    }

    return makeTargetData (rowMode);
}

//==============================================================================
double Connection::getModulatedValue (double sliderValue) const
{
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (state->lock);

    if (! sl.isLocked())
        return sliderValue;

    return state->denormalise (state->modulate (state->normalise (sliderValue)));
}

void Connection::updateValue (const Target* sender)
{
    auto* s = slider.get();

    if (s == nullptr || closing.load())
        return;

    // An audio thread plots the modulation: one value per 8 samples of the span that the
    // container renders. Every thread leaves a voice-start target's value for its timer.
    auto* mc = getMainController();
    const auto thread = mc != nullptr ? mc->getEngineLocks().classifyCurrentThread() : TargetThread::ScriptingThread;
    const auto onAudioThread = thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread;
    const auto numDisplayValues = onAudioThread && container.get() != nullptr ? links->getMatrixSpanLength() / 8 : 0;

    const auto v = state->normalise ((double) s->getValue());
    double modulated = 0.0;

    {
        // Skipped, never waited for, while another thread rebuilds the lists; readers (the
        // display queries) share them.
        const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (state->lock);

        if (! sl.isLocked())
            return;

        modulated = state->denormalise (state->modulateAndRecord (v, sender, numDisplayValues));
    }

    deliver (modulated, onAudioThread);
}

void Connection::deliver (double modulatedValue, bool fromAudioThread)
{
    if (! fromAudioThread)
    {
        callControlCallback (modulatedValue);
        return;
    }

    auto* mc = getMainController();

    // An audio thread leaves the value and, once per wait, asks the script thread for it. The
    // task holds nothing: it applies what every connection of the processor has waiting.
    pendingValue.store (modulatedValue);

    if (pending.exchange (true))
        return;

    auto* s = slider.get();
    auto* processor = s != nullptr ? dynamic_cast<Processor*> (s->getScriptProcessor()) : nullptr;
    auto* pool = mc->getJavascriptThreadPoolIfExists();

    if (processor == nullptr || pool == nullptr)
    {
        pending.store (false);
        return;
    }

    pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, processor, [] (Processor* p)
    {
        if (auto* sp = dynamic_cast<ProcessorWithScriptingContent*> (p))
            applyPendingValues (*sp);

        return juce::Result::ok();
    });
}

void Connection::applyPendingValue()
{
    if (pending.exchange (false))
        callControlCallback (pendingValue.load());
}

void Connection::applyPendingValues (ProcessorWithScriptingContent& processor)
{
    auto* content = processor.getScriptingContent();

    if (content == nullptr)
        return;

    for (auto* c : content->getComponentsSnapshot())
        if (auto* s = dynamic_cast<ScriptSlider*> (c))
            if (auto* connection = s->getMatrixConnection())
                connection->applyPendingValue();
}

void Connection::callControlCallback (double modulatedValue)
{
    auto* s = slider.get();
    auto* sp = s != nullptr ? s->getScriptProcessor() : nullptr;

    if (sp == nullptr)
        return;

    // The module that the slider drives does not announce the modulated value.
    auto* connected = s->getConnectedProcessor();
    const auto wasSuppressed = connected != nullptr && connected->areAttributeMessagesSuppressed();

    if (connected != nullptr)
        connected->setAttributeMessagesSuppressed (true);

    sp->controlCallback (s, modulatedValue);

    if (connected != nullptr)
        connected->setAttributeMessagesSuppressed (wasSuppressed);
}

} // namespace kobu::ScriptingApi
