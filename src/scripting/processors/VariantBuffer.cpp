/*
 * Gives scripts their analysis, editing, Base64 and resampling operations on float buffers, and
 * gives value streams the buffer's binary form. A script call reaches one of the native functions
 * through the table of getBufferMethods(); the function takes the buffer from the call's
 * this-object, limits the arguments to the buffer's size, and then either works on the samples
 * itself or passes them to a member or a DSP class. Results that are buffers come back as new
 * counted objects; a slice is the one that shares the samples of its source. The silence mark is
 * shared state: readers may skip the samples while it is set, so code that writes has to clear it.
 * Two globals at the end install buffer makers during static initialisation.
 */
#include "scripting/processors/VariantBuffer.h"

#include "complexdata/ComplexDataBase64.h"
#include "complexdata/SampleBufferValue.h"
#include "nodegraph/control/file_analysers/PitchDetector.h"
#include "nodegraph/dsp/FallbackMedianFilter.h"
#include "nodegraph/dsp/SpectralTransientDecomposer.h"
#include "update/json/ValueStream.h"

#include <cmath>

namespace juce
{

namespace
{
    // 67108864 samples, or 256 MiB of floats. It bounds the sizes that come from a script's ratio
    // or from a stream's count, and both are checked against it before memory is allocated.
    constexpr int maxScriptBufferSamples = 1 << 26;

    // Null when the this-object is not a buffer, so a method has to test the result before it
    // touches any samples.
    VariantBuffer* thisBuffer (const var::NativeFunctionArgs& a) noexcept
    {
        return VariantBuffer::fromVar (a.thisObject);
    }

    // The argument array holds numArguments values, so an optional argument may be read only after
    // this test.
    bool hasArg (const var::NativeFunctionArgs& a, int i) noexcept
    {
        return i < a.numArguments;
    }

    /** The range of the samples a method reads: numSamples limited to the buffer, start
        limited so that the range ends inside it; negative values count as 0.
    */
    Range<int> limitedRange (const VariantBuffer& b, const var::NativeFunctionArgs& a, int firstArg)
    {
        const auto n = b.size();
        // The length is limited first because the limit of the start depends on it. With 100
        // samples, a start of 90 and a length of 30, the length stays 30 and the start moves back
        // to 70, giving 70 to 100. Without a length the whole buffer is read, and the start can
        // then only be 0.
        auto numSamples = hasArg (a, firstArg + 1) ? jlimit (0, n, (int) a.arguments[firstArg + 1]) : n;
        auto start = hasArg (a, firstArg) ? jlimit (0, n - numSamples, (int) a.arguments[firstArg]) : 0;
        return { start, start + numSamples };
    }

    // Maps 0 to 84 to one printable character from code 40 up, stepping over 92, the backslash, so
    // that the text needs no escaping for it: 51 gives code 91, 52 gives 93 and 84 gives 125.
    String charOf (int value)
    {
        auto code = jlimit (0, 84, value) + 40;

        if (code >= 92)
            ++code;

        return String::charToString ((juce_wchar) code);
    }

    var normalise (const var::NativeFunctionArgs& a)
    {
        if (auto* b = thisBuffer (a))
        {
            // The mark has to go before the peak is read: getPeak() returns 0 for a marked buffer
            // without looking at its samples.
            b->isClear = false;
            const auto peak = b->getPeak();

            // A buffer of zeros has no gain that would bring it to 1, so it stays as it is and the
            // division by 0 is avoided.
            if (peak > 0.0f)
                FloatVectorOperations::multiply (b->getWritePointer(), 1.0f / peak, b->size());
        }

        return 0;
    }

    // Draws the buffer as text, two characters for each block of samples: the block's strongest
    // sample is placed in the value range and written as a coarse and a fine step.
    var toCharString (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return {};

        const auto n = b->size();
        // At least 1 even for an empty buffer, because the block size is divided by it.
        const auto numChars = hasArg (a, 0) ? jlimit (1, jmax (1, n), (int) a.arguments[0]) : jmax (1, n);
        float low = 0.0f, high = 1.0f;

        if (hasArg (a, 1))
        {
            if (auto* range = a.arguments[1].getArray(); range != nullptr && range->size() >= 2)
            {
                low = (float) (double) range->getReference (0);
                high = (float) (double) range->getReference (1);
            }
        }

        // A reversed, empty or endless range would break the division below, so 0 to 1 replaces
        // it. The negated comparison also catches NaN, for which every ordering test is false.
        if (! (high > low) || ! std::isfinite (high - low))
        {
            low = 0.0f;
            high = 1.0f;
        }

        // The division rounds down, so the text can hold more pairs than were asked for: 10
        // samples and 4 pairs give blocks of 2 and therefore 5 pairs. The last block may be
        // shorter than the others.
        const auto blockSize = jmax (1, n / numChars);
        String result;
        result.preallocateBytes ((size_t) (2 * numChars + 1));

        for (int offset = 0; offset < n; offset += blockSize)
        {
            const auto num = jmin (n - offset, blockSize);
            auto r = b->isClear ? Range<float>() : FloatVectorOperations::findMinAndMax (b->getReadPointer() + offset, num);
            // Keeps the extreme that lies further from 0, with its sign: a block from -0.8 to 0.5
            // yields -0.8, which the default range then limits to 0.
            auto v = r.getEnd() < std::abs (r.getStart()) ? r.getStart() : r.getEnd();
            v = jlimit (low, high, v);

            // The value becomes a whole step of 0 to 84 and a fraction in 84ths. In the range 0 to
            // 1, 0.3 gives 25.2, so coarse 25 and fine 16, written as "A8". The top of the range
            // gives 84 and 0.
            const auto t = (v - low) / (high - low) * 84.0f;
            const auto coarse = (int) t;
            const auto f = std::floor (t);
            const auto fine = (int) ((t - f) / ((f + 1.0f) - f) * 84.0f);
            result << charOf (coarse) << charOf (fine);
        }

        return result;
    }

    var detectPitch (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return 0;

        if (a.numArguments == 0)
            throw String ("samplerate expected as first argument");

        // The sample rate is argument 0, so the optional start and length are arguments 1 and 2.
        const auto range = limitedRange (*b, a, 1);
        const auto rate = (double) a.arguments[0];

        // A rate that is zero, negative, NaN or infinite gives the same 0.0 as an empty range, and
        // the detector is not called.
        if (range.isEmpty() || ! (rate > 0.0) || ! std::isfinite (rate))
            return 0.0;

        return kobu::PitchDetector::detectPitch (b->getBuffer(), range.getStart(), range.getLength(), rate);
    }

    var applyMedianFilterMethod (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr || a.numArguments == 0)
            return {};

        // The counted pointer returned by the member lives until the end of this statement, long
        // enough for the var to take its own reference.
        return var (b->applyMedianFilter ((int) a.arguments[0]).get());
    }

    // Returns an array of new buffers in a fixed order: tonal, noise, the transients if the
    // settings ask for them, and last an array of the grains. The grains are therefore at index 3
    // with transients and at index 2 without.
    var decompose (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return {};

        auto rate = hasArg (a, 0) ? (double) a.arguments[0] : 44100.0;

        // Written as a negated range test so that NaN is refused as well.
        if (! (rate >= 1000.0 && rate <= 768000.0))
            throw String ("decompose(): the sample rate " + String (rate) + " is outside 1000 to 768000 Hz");

        kobu::SpectralTransientDecomposer::Settings settings;

        if (hasArg (a, 1))
            settings = kobu::SpectralTransientDecomposer::Settings::fromJSON (a.arguments[1]);

        kobu::SpectralTransientDecomposer decomposer (settings, rate);
        // The decomposer gets a copy, so the script's buffer keeps its samples whatever the
        // processing does to its input.
        AudioBuffer<float> input (1, b->size());

        if (b->size() > 0)
            input.copyFrom (0, 0, b->getReadPointer(), b->size());

        decomposer.process (input);

        const auto partOf = [&] (const AudioBuffer<float>& part) -> var
        {
            // A new buffer starts cleared, so a part that has no channel, is too short or is
            // marked as cleared comes out as silence of the full length.
            VariantBuffer::Ptr p (new VariantBuffer (b->size()));

            if (b->size() > 0 && part.getNumChannels() > 0 && part.getNumSamples() >= b->size() && ! part.hasBeenCleared())
                FloatVectorOperations::copy (p->getWritePointer(), part.getReadPointer (0), b->size());

            return var (p.get());
        };

        Array<var> result;
        result.add (partOf (decomposer.getTonal()));
        result.add (partOf (decomposer.getNoise()));

        if (settings.calculateTransients)
            result.add (partOf (decomposer.getTransients()));

        Array<var> grains;

        for (auto* g : decomposer.getGrains())
        {
            VariantBuffer::Ptr grain (new VariantBuffer (g->getNumSamples()));

            if (g->getNumSamples() > 0)
                FloatVectorOperations::copy (grain->getWritePointer(), g->getReadPointer (0), g->getNumSamples());

            grains.add (var (grain.get()));
        }

        result.add (grains);
        return result;
    }

    // Returns the position in the whole buffer, not relative to the start of the range.
    var indexOfPeak (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return 0;

        const auto range = limitedRange (*b, a, 0);
        auto index = range.getStart();
        float peak = 0.0f;

        if (! b->isClear)
        {
            const auto* d = b->getReadPointer();

            for (auto i = range.getStart(); i < range.getEnd(); ++i)
            {
                // The strict comparison keeps the first of several equal peaks. When nothing
                // exceeds 0, the result is the start of the range.
                if (std::abs (d[i]) > peak)
                {
                    peak = std::abs (d[i]);
                    index = i;
                }
            }
        }

        return index;
    }

    // The largest absolute sample of the range. The arguments are start and length, limited as in
    // limitedRange(): with 100 samples, a start of 80 and a length of 50 read samples 50 to 100.
    var getMagnitude (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return 0;

        const auto n = b->size();
        const auto numSamples = hasArg (a, 1) ? jlimit (0, n, (int) a.arguments[1]) : n;
        const auto start = hasArg (a, 0) ? jlimit (0, jmax (0, n - numSamples), (int) a.arguments[0]) : 0;

        if (b->isClear || n == 0 || numSamples == 0)
            return 0.0;

        return (double) b->getBuffer().getMagnitude (0, start, numSamples);
    }

    var getRMSLevel (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return 0;

        const auto range = limitedRange (*b, a, 0);
        // The range already lies inside the buffer, so getRMS() gives 0 here only for an empty
        // range or for silence.
        return (double) b->getRMS (range.getStart(), range.getLength());
    }

    // Takes the number of samples to drop at the front and at the end, and returns the rest as a
    // copy that owns its samples.
    var trim (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return {};

        const auto n = b->size();
        // The front can take all but one sample, and the end then whatever is left. With 10
        // samples, 3 and 4 keep samples 3 to 5, 3 and 100 keep none, and 20 and 0 keep only the
        // last one.
        const auto trimStart = hasArg (a, 0) ? jlimit (0, jmax (0, n - 1), (int) a.arguments[0]) : 0;
        const auto trimEnd = hasArg (a, 1) ? jlimit (0, n - trimStart, (int) a.arguments[1]) : 0;
        const auto num = jmax (0, n - trimStart - trimEnd);

        b->isClear = false;
        VariantBuffer::Ptr result (new VariantBuffer (num));

        if (num > 0)
            FloatVectorOperations::copy (result->getWritePointer(), b->getReadPointer() + trimStart, num);

        return var (result.get());
    }

    var getPeakRange (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return Array<var> { 0, 0 };

        const auto range = limitedRange (*b, a, 0);

        if (b->isClear || range.isEmpty())
            return Array<var> { 0.0, 0.0 };

        const auto r = FloatVectorOperations::findMinAndMax (b->getReadPointer() + range.getStart(), range.getLength());
        // The lowest and highest samples with their signs, unlike getMagnitude(), which gives one
        // absolute value.
        return Array<var> { (double) r.getStart(), (double) r.getEnd() };
    }

    // Finds a rising crossing only, and returns the index of the negative sample just before the
    // positive one: 0.2, -0.1, 0.3 searched from 0 gives 1. The result is -1 when there is none.
    var getNextZeroCrossing (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr || a.numArguments == 0)
            return -1;

        const auto n = b->size();
        const auto start = jmax (0, (int) a.arguments[0]);
        const auto* d = b->getReadPointer();

        // The loop ends one sample early because it reads i + 1. For an empty buffer it does not
        // run at all, so the null read pointer is never used.
        for (int i = start; i < n - 1; ++i)
            if (d[i] < 0.0f && d[i + 1] > 0.0f)
                return i;

        return -1;
    }

    // Returns a window onto the same memory, not a copy: a write to the slice changes this buffer,
    // and the other way round.
    var getSlice (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return {};

        const auto n = b->size();
        const auto offset = hasArg (a, 0) ? jlimit (0, n, (int) a.arguments[0]) : 0;
        auto numSamples = n - offset;

        if (hasArg (a, 1))
            numSamples = jlimit (0, numSamples, (int) a.arguments[1]);

        // The slice can write these samples without this buffer noticing, so the silence mark
        // could become untrue if it stayed.
        b->isClear = false;
        VariantBuffer::Ptr slice (new VariantBuffer (numSamples > 0 ? b->getWritePointer() + offset : nullptr, numSamples));
        // Holds a reference to the source, so that it lives on when the script drops it. It is set
        // after construction because referToData(), which the constructor calls, clears the owner.
        slice->sampleOwner = b;
        return var (slice.get());
    }

    var resample (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return {};

        auto ratio = hasArg (a, 0) ? (double) a.arguments[0] : 1.0;
        // The ratio is the number of input samples per output sample: 100 samples become 50 at a
        // ratio of 2 and 200 at 0.5. A ratio that is not finite counts as 1.
        ratio = std::isfinite (ratio) ? jlimit (0.01, 1000.0, ratio) : 1.0;
        const auto name = hasArg (a, 1) ? a.arguments[1].toString() : String ("Linear");
        const auto wrapAround = hasArg (a, 2) && (bool) a.arguments[2];

        // The order has to match the case numbers of the switch below, because the index found
        // here selects the interpolator. The names are compared with their case.
        static const StringArray names { "WindowedSinc", "Lagrange", "CatmullRom", "Linear", "ZeroOrderHold" };
        const auto type = names.indexOf (name);

        if (type < 0)
        {
            String message ("unsupported interpolation type: " + name + ", available: ");

            for (auto& n : names)
                message << n << ", ";

            throw message;
        }

        const auto n = b->size();
        // Stays a double until it has been checked: a large buffer at the smallest ratio gives a
        // count beyond the range of an int.
        const auto numOut = (double) std::nearbyint ((double) n / ratio);

        if (numOut > (double) maxScriptBufferSamples)
            throw String ("resample(): " + String (numOut, 0) + " samples are too many");

        VariantBuffer::Ptr result (new VariantBuffer ((int) numOut));

        if (result->size() == 0 || n == 0)
            return var (result.get());

        // The interpolator reads past what it is told for its history: it gets a padded copy.
        HeapBlock<float> input ((size_t) n + 64, true);
        FloatVectorOperations::copy (input.get(), b->getReadPointer(), n);
        const auto wrap = wrapAround ? 1 : 0;
        auto* out = result->getWritePointer();
        const auto numResult = result->size();

        // Each case makes a new interpolator, so no history from an earlier call leaks into the
        // first samples.
        switch (type)
        {
            case 0: Interpolators::WindowedSinc().process (ratio, input.get(), out, numResult, n, wrap); break;
            case 1: Interpolators::Lagrange().process (ratio, input.get(), out, numResult, n, wrap); break;
            case 2: Interpolators::CatmullRom().process (ratio, input.get(), out, numResult, n, wrap); break;
            case 3: Interpolators::Linear().process (ratio, input.get(), out, numResult, n, wrap); break;
            default: Interpolators::ZeroOrderHold().process (ratio, input.get(), out, numResult, n, wrap); break;
        }

        // Interpolation can produce subnormal values, for instance where the signal fades out, so
        // the result is cleaned like any other script write.
        VariantBuffer::sanitiseRange (out, numResult);
        return var (result.get());
    }

    var toBase64Method (const var::NativeFunctionArgs& a)
    {
        if (auto* b = thisBuffer (a))
            return b->toBase64();

        return 0;
    }

    var fromBase64Method (const var::NativeFunctionArgs& a)
    {
        auto* b = thisBuffer (a);

        if (b == nullptr)
            return 0;

        if (a.numArguments == 0)
            throw String ("expected string");

        return b->fromBase64 (a.arguments[0].toString());
    }
}

//==============================================================================
float VariantBuffer::getRMS (int start, int numSamples) const noexcept
{
    // A range that does not fit in the buffer gives 0 instead of an error, and a length of 0 never
    // reaches the division below.
    if (isClear || numSamples <= 0 || start < 0 || start + numSamples > size())
        return 0.0f;

    const auto* d = getReadPointer() + start;
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) d[i] * (double) d[i];

    // The mean is taken over the range, not the whole buffer: samples 3 and 4 give the root of
    // 12.5, about 3.54.
    return (float) std::sqrt (sum / numSamples);
}

// The copy has memory of its own even when this buffer shows outside memory, so writes to one
// never reach the other.
VariantBuffer::Ptr VariantBuffer::clone() const
{
    Ptr copy (new VariantBuffer (size()));

    if (size() > 0)
        FloatVectorOperations::copy (copy->getWritePointer(), getReadPointer(), size());

    return copy;
}

// The text carries no sample count of its own; fromBase64() works it out from the number of
// decoded bytes.
String VariantBuffer::toBase64() const
{
    MemoryBlock block;

    if (size() > 0)
        block.append (getReadPointer(), sizeof (float) * (size_t) size());

    return "Buffer" + kobu::ComplexDataBase64::encode (block);
}

bool VariantBuffer::fromBase64 (const String& text)
{
    if (! text.startsWith ("Buffer"))
        return false;

    MemoryBlock block;
    const auto rest = text.substring (6);

    // The claimed size is checked before anything is decoded.
    if (! kobu::ComplexDataBase64::decode (rest, block, (uint64) 1 << 32))
        return false;

    // Thrown before the buffer is touched, so its samples survive. 44100 samples are 176400 bytes
    // and pass; 44101 samples are 176404 bytes and throw.
    if (block.getSize() > (size_t) maxBase64Bytes)
        throw String ("Too big");

    // Rounds down, so one to three bytes left over at the end are ignored: 10 bytes give 2
    // samples.
    const auto numSamples = (int) (block.getSize() / sizeof (float));

    // At the same size the samples go into the memory the buffer shows (whose owner stays).
    if (numSamples != size())
    {
        // The buffer gets its own memory first and lets the old owner go afterwards, so it never
        // points at samples whose owner has already been released.
        buffer.setSize (1, numSamples);
        sampleOwner = nullptr;
        showsOutsideMemory = false;
    }

    if (numSamples > 0)
    {
        auto* d = buffer.getWritePointer (0);
        std::memcpy (d, block.getData(), sizeof (float) * (size_t) numSamples);
        // The decoded bytes can form any bit pattern, including NaN and infinity, so they pass
        // through the same cleaning as script writes.
        sanitiseRange (d, numSamples);
    }

    isClear = false;
    return true;
}

// The order of the fields is a contract with readFromStream(), which starts after the type byte
// because the value stream has already used that to choose the reader.
bool VariantBuffer::writeToStream (OutputStream& out)
{
    out.writeByte ((char) streamType);
    // Written as a length byte followed by the bytes of the value, lowest first: 300 becomes 2,
    // 0x2C, 0x01, and 0 is a single zero byte.
    out.writeCompressedInt (size());

    for (int i = 0; i < size(); ++i)
        out.writeFloat (getReadPointer()[i]);

    return true;
}

void VariantBuffer::writeAsJSON (OutputStream& out, int, bool, int)
{
    out << "buffer[" << size() << "]";
}

void VariantBuffer::registerStreamReader()
{
    // The static makes the registration run once, even when several threads make their first
    // buffers together. The initialiser must not create a buffer itself: the constructors call
    // this function, and entering it again during the initialisation is undefined.
    static const bool registered = []
    {
        kobu::ValueStream::registerObjectReader (streamType, [] (InputStream& in) -> var
        {
            auto b = readFromStream (in);
            return b != nullptr ? var (b.get()) : var();
        });

        return true;
    }();

    ignoreUnused (registered);
}

VariantBuffer::Ptr VariantBuffer::readFromStream (InputStream& in)
{
    // The compressed count: a byte of its length (1 to 4, the top bit a sign) and the bytes.
    const auto numBytes = (int) (uint8) in.readByte();

    if (numBytes == 0)
        return Ptr (new VariantBuffer (0));

    // A negative count has the top bit set in its length byte, which makes that byte larger than
    // 4, so it is refused here too.
    if (numBytes > 4 || in.getNumBytesRemaining() < numBytes)
        return nullptr;

    uint32 count = 0;

    for (int i = 0; i < numBytes; ++i)
        count |= (uint32) (uint8) in.readByte() << (8 * i);

    const auto remaining = in.getNumBytesRemaining();

    // Checked before the allocation, so a short stream cannot demand a huge buffer: a count of 300
    // needs 1200 more bytes. The product is taken in 64 bits so that it cannot overflow.
    if (count > (uint32) maxScriptBufferSamples || (remaining >= 0 && (int64) count * 4 > remaining))
        return nullptr;

    Ptr b (new VariantBuffer ((int) count));

    for (int i = 0; i < (int) count; ++i)
        b->getWritePointer()[i] = sanitise (in.readFloat());

    return b;
}

VariantBuffer::Ptr VariantBuffer::applyMedianFilter (int windowSize) const
{
    Ptr result (new VariantBuffer (size()));

    if (size() > 0)
    {
        // The filter is built for this exact length, as process() is given only the two pointers.
        // The source and the result are separate buffers, so filtered samples never feed back into
        // later windows.
        kobu::FallbackMedianFilter filter (windowSize, size());
        filter.process (getReadPointer(), result->getWritePointer());
    }

    return result;
}

const NamedValueSet& VariantBuffer::getBufferMethods()
{
    // Built on the first call and only read after that. The strings are the names that scripts
    // call, so changing one breaks the scripts that use it.
    static const NamedValueSet methods = []
    {
        NamedValueSet m;
        m.set ("normalise", var (var::NativeFunction (normalise)));
        m.set ("toCharString", var (var::NativeFunction (toCharString)));
        m.set ("detectPitch", var (var::NativeFunction (detectPitch)));
        m.set ("applyMedianFilter", var (var::NativeFunction (applyMedianFilterMethod)));
        m.set ("decompose", var (var::NativeFunction (decompose)));
        m.set ("indexOfPeak", var (var::NativeFunction (indexOfPeak)));
        m.set ("toBase64", var (var::NativeFunction (toBase64Method)));
        m.set ("fromBase64", var (var::NativeFunction (fromBase64Method)));
        m.set ("getMagnitude", var (var::NativeFunction (getMagnitude)));
        m.set ("getRMSLevel", var (var::NativeFunction (getRMSLevel)));
        m.set ("trim", var (var::NativeFunction (trim)));
        m.set ("getPeakRange", var (var::NativeFunction (getPeakRange)));
        m.set ("getNextZeroCrossing", var (var::NativeFunction (getNextZeroCrossing)));
        m.set ("getSlice", var (var::NativeFunction (getSlice)));
        m.set ("resample", var (var::NativeFunction (resample)));
        return m;
    }();

    return methods;
}

} // namespace juce

// The web views' WebSocket server makes the buffers of the pages' binary messages through the
// creator that this installs (see kobu::WebViewBuffer); src/CMakeLists.txt keeps this file in
// every program.
extern "C" const bool kobuWebViewBufferCreatorInstalled;
// The declaration above gives the constant external linkage, which a const at namespace scope
// would not have by itself. The creator returns a new object with a reference count of 0, so the
// receiver has to take hold of it in a counted pointer.
const bool kobuWebViewBufferCreatorInstalled = kobu::WebViewBuffer::installCreator (
    [] (int numSamples) -> juce::ReferenceCountedObject* { return new juce::VariantBuffer (numSamples); });

// The data code below the scripting folder makes buffer values through this (see
// complexdata/SampleBufferValue.h); every program that links the engine keeps it.
extern "C" int kobuSampleBufferValuesInstalled;

// The value 1 only gives the global something to be initialised with; the work is the call to
// setMaker(). Here the new buffer goes straight into a var, which holds the first reference.
int kobuSampleBufferValuesInstalled = []
{
    kobu::SampleBufferValue::setMaker ([] (int numSamples) { return juce::var (new juce::VariantBuffer (numSamples)); });
    return 1;
}();
