/*
 * Helpers that walk a tree of processors, find or name modules in it, turn a module's state into
 * text and back, and map parameter names to indices. The tree searches share one snapshot taken in
 * parent-first order under the iterator lock; its entries are weak references, tested after the
 * lock is released. Exported state runs from value tree through gzip to base-64, and importing
 * reverses this with a size limit and a structural check before JUCE parses the bytes. Null
 * processors or controllers give empty, null, false or no-op results instead of being
 * dereferenced.
 */
#include "core/modules/ProcessorHelpers.h"

#include "complexdata/ComplexDataBase64.h"

#include "core/modulation/Modulator.h"
#include "core/modules/RuntimeTargetHolder.h"
#include "core/presets/InterfaceContentHolder.h"
#include "core/synth/HotswappableProcessor.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"
#include "update/PooledUIUpdater.h"

namespace kobu
{

// These identifiers are function-local statics, so each is built on first use and the returned
// reference stays valid until static destruction, whatever the initialisation order of other
// files.
const juce::Identifier& ProcessorHelpers::getBypassParameterId()    { static const juce::Identifier id ("Bypass");    return id; }
const juce::Identifier& ProcessorHelpers::getEnabledParameterId()   { static const juce::Identifier id ("Enabled");   return id; }
const juce::Identifier& ProcessorHelpers::getIntensityParameterId() { static const juce::Identifier id ("Intensity"); return id; }

void ProcessorHelpers::requestAllNotesOff (MainController* mc) noexcept
{
    if (mc != nullptr)
        mc->requestAllNotesOff();
}

// Runs the reset at once when there is no main controller or the caller is already on the audio
// thread; other callers have it handed to the kill state handler with the sample loading thread as
// target. They can't assume the voices are reset when this returns.
void ProcessorHelpers::resetAllVoicesAwayFromTheAudio (Processor* host, const std::function<void (Processor&)>& resetAll)
{
    if (host == nullptr || ! resetAll)
        return;

    auto* mc = host->getMainController();

    if (mc == nullptr || mc->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
    {
        resetAll (*host);
        return;
    }

    // The function is captured by copy because the caller's reference may be gone by the time a
    // deferred call runs. The processor comes back as an argument and is tested again, rather than
    // capturing host.
    mc->getKillStateHandler().deferToThread (host, [resetAll] (Processor* p)
    {
        if (p != nullptr)
            resetAll (*p);

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

PooledUIUpdater* ProcessorHelpers::getGlobalUIUpdater (MainController* mc) noexcept
{
    return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
}

Processor* ProcessorHelpers::getMainSynthChain (MainController* mc) noexcept
{
    return mc != nullptr ? mc->getMainSynthChain() : nullptr;
}

bool ProcessorHelpers::isBeingDeleted (MainController* mc) noexcept
{
    return mc != nullptr && mc->isBeingDeleted();
}

// Appends in pre-order: a processor comes before its children, and children keep their index
// order. The ID numbering and owner search below depend on this order. The list isn't cleared
// first, null children are skipped by the test at the top, and no lock is taken here, so callers
// must keep the tree stable.
void ProcessorHelpers::collectAllProcessors (ProcessorList& list, Processor* root)
{
    if (root == nullptr)
        return;

    list.add (root);

    for (int i = 0; i < root->getNumChildProcessors(); ++i)
        collectAllProcessors (list, root->getChildProcessor (i));
}

// The lock covers the walk but not the use of the result. A module can be deleted once this
// returns, so callers must test what each weak entry yields. Without a main controller there is no
// lock to take and the walk runs unguarded.
ProcessorHelpers::ProcessorList ProcessorHelpers::collectUnderIteratorLock (Processor* root)
{
    ProcessorList list;

    if (root == nullptr)
        return list;

    if (auto* mc = root->getMainController())
    {
        LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
        collectAllProcessors (list, root);
    }
    else
    {
        collectAllProcessors (list, root);
    }

    return list;
}

void ProcessorHelpers::collectHardcodedSwappableEffects (ProcessorList& list, Processor* root)
{
    collectAllOfType<HotswappableProcessor> (list, root);
}

void ProcessorHelpers::collectRuntimeTargetHolders (ProcessorList& list, Processor* root)
{
    collectAllOfType<RuntimeTargetHolder> (list, root);
}

void ProcessorHelpers::collectSuspendableTimerManagers (ProcessorList& list, Processor* root)
{
    collectAllOfType<SuspendableTimer::Manager> (list, root);
}

// With duplicate IDs the earliest module in pre-order wins. Testing the root first saves the lock
// and the walk when it is the match.
Processor* ProcessorHelpers::getFirstProcessorWithId (Processor* root, const juce::String& id)
{
    if (root == nullptr)
        return nullptr;

    if (root->getId() == id)
        return root;

    for (auto& p : collectUnderIteratorLock (root))
        if (auto* module = p.get())
            if (module->getId() == id)
                return module;

    return nullptr;
}

// Finds either the direct parent or, with getOwnerSynth, the nearest enclosing synth. Cached
// parent links are tried first, and the tree is searched if they give no answer. The main synth
// chain has no parent, so it yields null.
Processor* ProcessorHelpers::findParentProcessor (Processor* p, bool getOwnerSynth)
{
    if (p == nullptr)
        return nullptr;

    auto* mc = p->getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (p == root)
        return nullptr;

    if (auto* cached = p->getCachedParent())
    {
        if (! getOwnerSynth)
            return cached;

        // Up through the cached parents; a missing link leaves it to the walk below.
        for (auto* q = cached; q != nullptr; q = q->getCachedParent())
        {
            if (dynamic_cast<ModulatorSynth*> (q) != nullptr)
                return q;

            if (q == root)
                break;
        }
    }

    const auto modules = collectUnderIteratorLock (root);

    if (! getOwnerSynth)
    {
        // Without a cached link, each module's children are compared with p until one matches,
        // which costs a pass over the whole tree in the worst case.
        for (auto& weak : modules)
            if (auto* candidate = weak.get())
                for (int i = 0; i < candidate->getNumChildProcessors(); ++i)
                    if (candidate->getChildProcessor (i) == p)
                        return candidate;

        return nullptr;
    }

    // A synth is looked up through the chain whose handler contains it, because the pre-order scan
    // further down would mistake a sibling for the owner. With container C holding synths A and B,
    // the list runs C, A, B, and the last synth seen before B is A, not C.
    if (dynamic_cast<ModulatorSynth*> (p) != nullptr)
    {
        for (auto& weak : modules)
            if (auto* chain = dynamic_cast<Chain*> (weak.get()))
                if (auto* handler = chain->getHandler())
                    for (int i = 0; i < handler->getNumProcessors(); ++i)
                        if (handler->getProcessor (i) == p)
                            return weak.get();

        return nullptr;
    }

    // For other modules the owner is taken to be the last synth listed before p. In the order
    // synth S, its LFO, child synth T, T's envelope, the LFO gives S and the envelope gives T.
    // This holds as long as a synth's own modules are listed ahead of its child synths.
    Processor* lastSynth = nullptr;

    for (auto& weak : modules)
    {
        auto* module = weak.get();

        if (module == p)
            return lastSynth;

        if (dynamic_cast<ModulatorSynth*> (module) != nullptr)
            lastSynth = module;
    }

    return nullptr;
}

// Numbers the module by its place among those sharing its stripped name, counting in pre-order up
// to and including p. If "Env1" and "Env2" precede p and p is called "Env7", the count reaches 3
// and the result is "Env3". An empty baseName is replaced by p's own ID. The main synth chain
// keeps its ID.
juce::String ProcessorHelpers::createUniqueProcessorId (Processor* p, juce::String& baseName)
{
    if (p == nullptr)
        return {};

    auto* mc = p->getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (p == root)
        return p->getId();

    if (baseName.isEmpty())
        baseName = p->getId();

    // The trailing number's text is removed wherever it occurs in the name (a name without a
    // trailing number has "0" removed), so "Env12" becomes "Env".
    auto stripNumber = [] (const juce::String& name)
    {
        return name.replace (juce::String (name.getTrailingIntValue()), {});
    };

    const auto stripped = stripNumber (baseName);
    int count = 0;

    for (auto& weak : collectUnderIteratorLock (root))
    {
        auto* module = weak.get();

        if (module == nullptr)
            continue;

        if (stripNumber (module->getId()) == stripped)
            ++count;

        // Stopping at p keeps modules further down the tree from affecting its number.
        if (module == p)
            break;
    }

    // baseName is also an output: it is cleared here, so a caller that still needs the text must
    // copy it beforehand.
    baseName = {};
    return stripped + juce::String (count);
}

//==============================================================================
juce::String ProcessorHelpers::exportStateAsBase64 (const Processor* p, bool onlyContent)
{
    if (p == nullptr)
        return {};

    juce::ValueTree state;

    if (onlyContent)
    {
        auto* withInterface = InterfaceContentHolder::of (const_cast<Processor*> (p));

        if (withInterface == nullptr)
            return {};

        state = withInterface->exportInterfaceValues();

        // A script processor without content has no controls to write.
        if (! state.isValid())
            return {};
    }
    else
    {
        state = p->storeAsValueTree();
    }

    juce::MemoryOutputStream mos;

    {
        // The inner scope destroys the compressor before the memory block is read, so nothing is
        // still pending in it when the text is made.
        juce::GZIPCompressorOutputStream gzip (mos, 9);
        state.writeToStream (gzip);
        gzip.flush();
    }

    // MemoryBlock's text form is JUCE's own: the byte count, a dot, then characters from its own
    // alphabet. A general base-64 decoder won't read it.
    return mos.getMemoryBlock().toBase64Encoding();
}

namespace stateDecoding
{
    /** The largest state that a text may expand to; larger claims are refused before anything
        is allocated for them.
    */
    constexpr size_t maxStateSize = 64 * 1024 * 1024;

    /** The deepest nesting of trees and arrays that a state may have. */
    constexpr int maxDepth = 256;

    /** Walks a value tree's stream form and checks that every count and size it claims fits
        into the bytes that follow, so that reading it never allocates for a size that is not
        there and never reads past the end.
    */
    class StreamChecker
    {
    public:
        // Keeps a pointer to the caller's data without copying it, so the data must outlive the
        // checker.
        StreamChecker (const void* data, size_t size) noexcept
            : bytes (static_cast<const uint8_t*> (data)), numBytes (size) {}

        // The tree must end exactly at the last byte, so both truncated data and trailing bytes
        // are refused. The position isn't rewound, so a checker serves for one call.
        bool isValidTree()
        {
            return checkTree (0) && position == numBytes;
        }

    private:
        size_t remaining() const noexcept   { return numBytes - position; }

        // Moves past a zero-terminated string. A distance of one byte means just the terminator
        // was read, which is an empty string and is refused for tree types and property names.
        // Running out of data before a terminator fails.
        bool readString (bool mustNotBeEmpty)
        {
            const auto start = position;

            while (position < numBytes)
                if (bytes[position++] == 0)
                    return ! (mustNotBeEmpty && position - start == 1);

            return false;
        }

        // Reads JUCE's compressed integer: a byte holding the length in its low seven bits and the
        // sign in the top bit, then that many bytes, lowest first. The bytes 02 2C 01 give 0x2C +
        // 0x01 * 256 = 300. A set sign bit is refused since these values serve as counts and
        // sizes, as is a value too large for int.
        bool readCompressedInt (int& result)
        {
            if (remaining() < 1)
                return false;

            const uint8_t sizeByte = bytes[position++];
            const int n = sizeByte & 0x7f;

            if (n > 4 || remaining() < (size_t) n)
                return false;

            uint32_t value = 0;

            for (int i = 0; i < n; ++i)
                value |= (uint32_t) bytes[position++] << (8 * i);

            if ((sizeByte & 0x80) != 0 || value > (uint32_t) std::numeric_limits<int>::max())
                return false;

            result = (int) value;
            return true;
        }

        bool skip (size_t n)
        {
            if (remaining() < n)
                return false;

            position += n;
            return true;
        }

        // A value is a size, a marker byte and a payload, and the size includes the marker. Size
        // zero is a void value with no marker at all. Numbers and bools have fixed payload
        // lengths, so the walk advances by those rather than by the claimed size.
        bool checkVar (int depth)
        {
            if (depth > maxDepth)
                return false;

            int size = 0;

            if (! readCompressedInt (size))
                return false;

            if (size == 0)
                return true;

            if (remaining() < (size_t) size)
                return false;

            const uint8_t marker = bytes[position++];

            switch (marker)
            {
                case 1:  return skip (4);                   // int
                case 2:
                case 3:  return true;                       // bools
                case 4:
                case 6:  return skip (8);                   // double, int64
                case 7:                                     // array
                {
                    int numElements = 0;

                    // An element takes at least one byte, so a count above the bytes left can't be
                    // genuine. This bounds the loop before it starts.
                    if (! readCompressedInt (numElements) || (size_t) numElements > remaining())
                        return false;

                    for (int i = 0; i < numElements; ++i)
                        if (! checkVar (depth + 1))
                            return false;

                    return true;
                }
                default: return skip ((size_t) size - 1);   // string, binary, undefined, others
            }
        }

        // Follows the stream order: type name, property count, name and value pairs, child count,
        // children. Arrays and trees share one depth counter, which limits the recursion, and so
        // the stack use, for deeply nested input.
        bool checkTree (int depth)
        {
            if (depth > maxDepth || ! readString (true))
                return false;

            int numProperties = 0;

            if (! readCompressedInt (numProperties) || (size_t) numProperties > remaining())
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! readString (true) || ! checkVar (depth + 1))
                    return false;

            int numChildren = 0;

            if (! readCompressedInt (numChildren) || (size_t) numChildren > remaining())
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! checkTree (depth + 1))
                    return false;

            return true;
        }

        const uint8_t* bytes;
        size_t numBytes;
        size_t position = 0;
    };

    /** Decodes the base-64 form of a memory block with the checked reader; an empty block is
        no state.
    */
    static bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
    {
        return ComplexDataBase64::decode (text, result, maxStateSize) && ! result.isEmpty();
    }
}

// Returns an invalid tree on any failure, so callers need just test isValid().
juce::ValueTree ProcessorHelpers::decodeStateFromBase64 (const juce::String& base64State)
{
    juce::MemoryBlock compressed;

    if (! stateDecoding::decodeBase64 (base64State.trim(), compressed))
        return {};

    // The stream refers to the block without copying it, so compressed has to stay alive and
    // unchanged while reading.
    juce::MemoryInputStream compressedStream (compressed, false);
    juce::GZIPDecompressorInputStream gzip (compressedStream);
    juce::MemoryOutputStream expanded;

    char buffer[8192];

    // Expanding in chunks lets the total be tested before each write, so a small text can't grow
    // past the limit in memory. The loop ends alike at the end of the stream and on a read error;
    // a partly expanded tree is then refused by the checker.
    for (;;)
    {
        const int numRead = gzip.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        if (expanded.getDataSize() + (size_t) numRead > stateDecoding::maxStateSize)
            return {};

        expanded.write (buffer, (size_t) numRead);
    }

    if (expanded.getDataSize() == 0)
        return {};

    stateDecoding::StreamChecker checker (expanded.getData(), expanded.getDataSize());

    if (! checker.isValidTree())
        return {};

    return juce::ValueTree::readFromData (expanded.getData(), expanded.getDataSize());
}

// Decoding comes first, so text that can't be decoded returns false with the processor untouched.
// True means that a restore was carried out, not that each stored value was accepted.
bool ProcessorHelpers::restoreStateFromBase64 (Processor* p, const juce::String& base64State, bool onlyContent)
{
    if (p == nullptr)
        return false;

    const auto v = decodeStateFromBase64 (base64State);

    if (! v.isValid())
        return false;

    if (onlyContent)
    {
        auto* withInterface = InterfaceContentHolder::of (p);

        if (withInterface == nullptr)
            return false;

        withInterface->restoreInterfaceValues (v);
        return true;
    }

    // The processor carries the stored ID while its tree is restored and gets its own back
    // afterwards, so importing another module's state doesn't rename it. The own ID must be saved
    // before either step can change it.
    const auto ownId = p->getId();
    const auto storedId = v.getProperty (ProcessorIds::ID).toString();

    if (storedId.isNotEmpty())
        p->setId (storedId);

    p->restoreFromValueTree (v);
    p->setId (ownId);
    return true;
}

//==============================================================================
juce::Array<juce::Identifier> ProcessorHelpers::getAllParameterIds (const Processor* p)
{
    juce::Array<juce::Identifier> ids;

    if (p == nullptr)
        return ids;

    ids.add (getBypassParameterId());
    ids.add (getEnabledParameterId());

    if (dynamic_cast<const Modulator*> (p) != nullptr)
        ids.add (getIntensityParameterId());

    for (int i = 0; i < p->getNumAttributeIds(); ++i)
        ids.add (p->getAttributeId (i));

    return ids;
}

// The three fixed names are matched before p is looked at, so they resolve even for a null
// processor and take precedence over an attribute of the same name. Intensity is matched whether
// or not p is a modulator.
int ProcessorHelpers::getParameterIndexForId (const Processor* p, const juce::Identifier& id)
{
    if (id == getIntensityParameterId())   return IntensityParameter;
    if (id == getBypassParameterId())      return BypassParameter;
    if (id == getEnabledParameterId())     return EnabledParameter;

    if (p == nullptr)
        return NoParameter;

    return p->getAttributeIndex (id);
}

//==============================================================================
bool DspHelpers::isSilent (const float* const* channels, int numSamples, int numChannels) noexcept
{
    if (channels == nullptr || numChannels < 1 || numSamples < 1)
        return true;

    // Every sample is held against the level on its own: a sum over a group would call a run of
    // quiet samples loud, and skipping the samples after the last whole group would let a loud
    // one at the end of a block pass as silence (and suspend a voice that still sounds).
    const auto isQuiet = [numSamples] (const float* data)
    {
        // The comparison is strict, so a sample exactly at the threshold is still quiet.
        for (int i = 0; i < numSamples; ++i)
            if (std::abs (data[i]) > silenceThreshold)
                return false;

        return true;
    };

    if (numChannels == 1)
        return isQuiet (channels[0]);

    for (int c = 0; c + 1 < numChannels; c += 2)
        if (! isQuiet (channels[c]) || ! isQuiet (channels[c + 1]))
            return false;

    return true;
}

} // namespace kobu
