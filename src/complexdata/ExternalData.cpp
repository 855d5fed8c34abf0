/*
 * Takes a snapshot of a complex-data object, checks whether that snapshot still fits the object,
 * and picks from it what one note plays. The constructor finds the kind and stores sizes and raw
 * pointers under the data lock, without copying any sample data. getEventSample() later takes the
 * lock again and asks isCurrent() before it follows those pointers, since they dangle once the
 * object replaces its storage. Editor creation goes through an installed function pointer.
 */
#include "complexdata/ExternalData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace brel
{

juce::String ExternalData::getDataTypeName (DataType t, bool plural)
{
    // Indexed by the enum value, so the order must follow DataType and a new kind needs its name
    // at the same place.
    static const char* const names[] = { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };

    // constantLookup is 6, past numDataTypes at 5, so it must be caught before the range check,
    // which would return an empty name.
    if (t == constantLookup)
        return "ConstantLookup";

    if (! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return {};

    return juce::String (names[(int) t]) + (plural ? "s" : "");
}

juce::Identifier ExternalData::getNumIdentifier (DataType t)
{
    return juce::Identifier ("Num" + getDataTypeName (t, true));
}

ExternalData::ExternalData (kobu::ComplexDataUIBase* object)
{
    if (object == nullptr)
        return;

    dataType = getDataTypeOf (object);

    if (dataType == DataType::numDataTypes)
        return;

    obj = object;
    ReadWriteSpinLock::ScopedReadLock sl (object->getDataLock());

    // getDataTypeOf() has found the class by dynamic_cast, so the static casts here and in the
    // other methods rest on dataType matching obj.
    switch (dataType)
    {
        case DataType::Table:
        {
            auto* t = static_cast<kobu::Table*> (object);
            numSamples = t->getTableSize();
            numChannels = 1;
            data = const_cast<float*> (t->getReadPointer());
            break;
        }
        case DataType::SliderPack:
        {
            auto* p = static_cast<kobu::SliderPackData*> (object);
            numSamples = p->getNumSliders();
            numChannels = 1;
            data = p->getValuePointer();
            break;
        }
        case DataType::AudioFile:
        {
            auto* a = static_cast<kobu::MultiChannelAudioBuffer*> (object);

            if (a->getCurrentXYZProvider() != nullptr)
            {
                // A set: its entries, at the rate and width of its first sample (an empty set
                // has no channels, at the default rate).
                const auto& items = a->getXYZItems();
                isXYZ = true;
                numSamples = items.size();
                // The address of the object's own list, not of a copy: isCurrent() compares it
                // later.
                data = const_cast<kobu::MultiChannelAudioBuffer::XYZItemList*> (&items);
                sampleRate = 44100.0;
                numChannels = 0;

                if (! items.isEmpty())
                {
                    if (auto* first = items.getReference (0).data.get())
                    {
                        sampleRate = first->sampleRate;
                        numChannels = first->buffer.getNumChannels();
                    }
                }

                break;
            }

            // A file: its channels from the start of the range that its owner plays.
            numChannels = a->getBuffer().getNumChannels();
            numSamples = a->getCurrentRange().getLength();
            data = numChannels > 0 ? const_cast<float**> (a->getRangeChannelPointers()) : nullptr;
            sampleRate = a->getSampleRate();
            break;
        }
        case DataType::FilterCoefficients:
            // Coefficients only: no values, and no rate of audio data.
            break;
        case DataType::DisplayBuffer:
        {
            auto* r = static_cast<kobu::SimpleRingBuffer*> (object);
            const auto& ring = r->getInternalBuffer();
            numSamples = ring.getNumSamples();
            numChannels = ring.getNumChannels();
            data = numChannels > 0 ? const_cast<float**> (ring.getArrayOfReadPointers()) : nullptr;
            break;
        }
        case DataType::numDataTypes:
        default:
            break;
    }
}

// Takes no lock itself, so the caller must hold the data lock, as getEventSample() does; obj must
// still exist.
bool ExternalData::isCurrent() const noexcept
{
    if (obj == nullptr)
        return true;

    switch (dataType)
    {
        case DataType::Table:
        {
            auto* t = static_cast<const kobu::Table*> (obj);
            return data == t->getReadPointer() && numSamples == t->getTableSize();
        }
        case DataType::SliderPack:
        {
            return data == static_cast<const kobu::SliderPackData*> (obj)->getValuePointer();
        }
        case DataType::AudioFile:
        {
            auto* a = static_cast<const kobu::MultiChannelAudioBuffer*> (obj);

            if (isXYZ)
                return a->getCurrentXYZProvider() != nullptr && data == &a->getXYZItems() && numSamples == a->getXYZItems().size();

            // With no channels the constructor stored null, so the pointer is compared only when
            // there is a channel; the display buffer below does the same.
            return a->getCurrentXYZProvider() == nullptr && numSamples == a->getCurrentRange().getLength()
                && numChannels == a->getBuffer().getNumChannels()
                && (numChannels == 0 || data == a->getRangeChannelPointers());
        }
        case DataType::DisplayBuffer:
        {
            const auto& ring = static_cast<const kobu::SimpleRingBuffer*> (obj)->getInternalBuffer();
            return numSamples == ring.getNumSamples() && numChannels == ring.getNumChannels()
                && (numChannels == 0 || data == ring.getArrayOfReadPointers());
        }
        case DataType::FilterCoefficients:
        case DataType::numDataTypes:
        default:
            return true;
    }
}

bool ExternalData::getEventSample (EventSample& s, double noteNumber, int velocity) const noexcept
{
    // Cleared before the first exit, so that each false return leaves empty channels. rrGroup is
    // input and stays as the caller set it.
    s.clearChannels();
    s.rootNote = -1.0;
    s.noteNumber = noteNumber;
    s.velocity = velocity;

    if (obj == nullptr)
        return false;

    // Only a writer (a load, a range change) makes the lookup fail: other readers of the
    // file share the lock with it.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (obj->getDataLock());

    // The order matters: isCurrent() reads the object, so it runs only once the lock is held, and
    // no stored pointer is followed before it returns true.
    if (! sl.isLocked() || ! isCurrent())
        return false;

    if (isXYZ)
    {
        if (data == nullptr)
            return false;

        // The fraction is dropped for the key match alone: 60.7 looks up key 60, while
        // s.noteNumber keeps 60.7 for getPitchRatio().
        const auto key = (int) noteNumber;

        for (const auto& item : *static_cast<const kobu::MultiChannelAudioBuffer::XYZItemList*> (data))
        {
            if (! item.velocityRange.contains (velocity) || ! item.keyRange.contains (key) || item.rrGroup != s.rrGroup)
                continue;

            // The first match decides: without data it ends the search, and later matching entries
            // are not tried.
            if (item.data == nullptr)
                return false;

            const auto& b = item.data->buffer;
            const auto n = b.getNumSamples();
            s.rootNote = item.rootNote;
            // Both ends are held inside the buffer and in order. With n = 1000, a loop of 200 to
            // 1500 becomes 200 to 1000, and 1200 to 1500 becomes the empty 1000 to 1000.
            s.loopStart = juce::jlimit (0, n, item.data->loopRange.getStart());
            s.loopEnd = juce::jlimit (s.loopStart, n, item.data->loopRange.getEnd());

            if (b.getNumChannels() > 0 && n > 0)
            {
                s.left = { n, b.getReadPointer (0) };
                s.right = { n, b.getReadPointer (b.getNumChannels() >= 2 ? 1 : 0) };
            }

            return true;
        }

        return false;
    }

    s.rootNote = noteNumber;

    if (! hasUsableData())
        return true;

    if (dataType == DataType::AudioFile || dataType == DataType::DisplayBuffer)
    {
        // For these two kinds data is an array of channel pointers, for the others the values
        // themselves. hasUsableData() has ensured at least one channel, so the right index is 0
        // for mono and 1 otherwise, never -1.
        auto** channels = static_cast<float**> (data);
        s.left = { numSamples, channels[0] };
        s.right = { numSamples, channels[std::min (numChannels, 2) - 1] };
    }
    else
    {
        s.left = { numSamples, static_cast<const float*> (data) };
        s.right = s.left;
    }

    if (dataType == DataType::AudioFile)
    {
        auto* a = static_cast<const kobu::MultiChannelAudioBuffer*> (obj);
        const auto range = a->getCurrentRange();
        const auto loop = a->getLoopRange();
        int start = range.getStart(), end = range.getEnd();

        // An empty loop, or one that starts at or past the range end, leaves the whole range as
        // the loop; any other is cut to the range.
        if (! (loop.isEmpty() || loop.getStart() >= range.getEnd()))
        {
            start = std::max (loop.getStart(), range.getStart());
            end = std::max (std::min (loop.getEnd(), range.getEnd()), start);
        }

        // The channel pointers begin at the range start, so the loop is shifted to match: range
        // 1000 to 5000 with loop 2000 to 6000 is cut to 2000 to 5000 and stored as 1000 to 4000.
        s.loopStart = start - range.getStart();
        s.loopEnd = std::max (end - range.getStart(), s.loopStart);
    }
    else
    {
        s.loopStart = 0;
        s.loopEnd = numSamples;
    }

    return true;
}

double EventSample::getPitchRatio() const noexcept
{
    // Note 72 on root 60 gives 2.0, note 48 gives 0.5.
    return std::pow (2.0, (noteNumber - rootNote) / 12.0);
}

namespace
{
    std::atomic<ExternalData::EditorMaker> editorMaker { nullptr };
}

void ExternalData::setEditorMaker (EditorMaker maker) noexcept
{
    editorMaker.store (maker);
}

juce::Component* ExternalData::createEditor (kobu::ComplexDataUIBase* object)
{
    if (object == nullptr || getDataTypeOf (object) == DataType::numDataTypes)
        return nullptr;

    // Loaded once, so the pointer tested is the one called even if setEditorMaker() stores another
    // meanwhile.
    if (auto* maker = editorMaker.load())
        return maker (object);

    return nullptr;
}

// dynamic_cast also accepts subclasses, which get their base's kind, and yields null for null,
// which therefore falls through to numDataTypes.
ExternalData::DataType ExternalData::getDataTypeOf (const kobu::ComplexDataUIBase* object)
{
    if (dynamic_cast<const kobu::Table*> (object) != nullptr)                   return DataType::Table;
    if (dynamic_cast<const kobu::SliderPackData*> (object) != nullptr)          return DataType::SliderPack;
    if (dynamic_cast<const kobu::MultiChannelAudioBuffer*> (object) != nullptr) return DataType::AudioFile;
    if (dynamic_cast<const kobu::FilterDataObject*> (object) != nullptr)        return DataType::FilterCoefficients;
    if (dynamic_cast<const kobu::SimpleRingBuffer*> (object) != nullptr)        return DataType::DisplayBuffer;

    return DataType::numDataTypes;
}

} // namespace brel
