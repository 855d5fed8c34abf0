// The fuzz target of the data that scripts read back from texts and streams: a buffer's
// Base64 text and binary form, a record array's Base64 text, the settings of the spectral
// decomposition, the running median over arbitrary floats, model documents handed to the
// script neural-network object, display-buffer states restored through a script reference,
// and runs of slider-pack resizes while scripts hold buffers over the pack's values.
//
// runScriptDataInput() takes the first byte as the kind of input and the rest as its text or
// bytes. A refused input must leave what it would have replaced exactly as it was; an accepted
// one must read back as it was written. A non-zero result is a broken rule (the libFuzzer
// binary stops on it); AddressSanitizer stops a read or write outside the data. The test run
// calls it over a corpus (ScriptDataFuzzTest.cpp); compiled with KOBU_SCRIPT_DATA_FUZZER, this
// file also provides the entry point of a libFuzzer binary.

#include "complexdata/ExternalDataHolder.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/dsp/FallbackMedianFilter.h"
#include "nodegraph/dsp/SpectralTransientDecomposer.h"
#include "nodegraph/envelope/flex_ahdsr_properties.h"
#include "scripting/objects/ScriptNeuralNetwork.h"
#include "scripting/objects/ScriptRingBuffer.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/fixobj/Factory.h"
#include "scripting/processors/VariantBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kobu::fuzz
{

namespace
{
    std::vector<float> samplesOf (const juce::VariantBuffer& b)
    {
        std::vector<float> s ((size_t) b.size());

        if (b.size() > 0)
            std::memcpy (s.data(), b.getReadPointer(), sizeof (float) * s.size());

        return s;
    }

    int bufferText (const juce::String& text)
    {
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer (3));
        b->setSample (0, 0.25f);
        const auto before = samplesOf (*b);
        bool restored = false;

        try
        {
            restored = b->fromBase64 (text);
        }
        catch (const juce::String&)
        {
            return samplesOf (*b) == before ? 0 : 1;   // "Too big" keeps the samples
        }

        if (! restored)
            return samplesOf (*b) == before ? 0 : 2;

        for (auto s : samplesOf (*b))
            if (s != 0.0f && ! std::isnormal (s))
                return 3;

        juce::VariantBuffer::Ptr copy (new juce::VariantBuffer (0));
        return copy->fromBase64 (b->toBase64()) && samplesOf (*copy) == samplesOf (*b) ? 0 : 4;
    }

    int bufferStream (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        auto b = juce::VariantBuffer::readFromStream (in);

        if (b == nullptr)
            return 0;

        if ((std::size_t) b->size() * 4 > size)
            return 10;

        juce::MemoryOutputStream out;
        b->writeToStream (out);
        juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);

        if (back.readByte() != 3)
            return 11;

        auto again = juce::VariantBuffer::readFromStream (back);
        return again != nullptr && samplesOf (*again) == samplesOf (*b) ? 0 : 12;
    }

    int recordArrayText (const juce::String& text)
    {
        const juce::ReferenceCountedObjectPtr<fixobj::Factory> factory (
            new fixobj::Factory (nullptr, juce::JSON::parse ("{\"a\": 1, \"b\": 0.5, \"c\": true, \"d\": [1, 2]}")));

        auto arrayValue = factory->createArray (3, false);
        auto* array = dynamic_cast<fixobj::Array*> (arrayValue.getObject());

        if (array == nullptr || array->totalSize != 60)
            return 20;

        const auto before = array->toBase64();

        if (! array->fromBase64 (text))
            return array->toBase64() == before ? 0 : 21;

        // Every member reads a value of its type.
        for (int i = 0; i < array->numElements; ++i)
            if (auto* r = array->getElement (i); r == nullptr || r->getMemberValue ("a").isVoid())
                return 22;

        auto otherValue = factory->createArray (3, true);
        auto* other = dynamic_cast<fixobj::Array*> (otherValue.getObject());
        return other != nullptr && other->fromBase64 (array->toBase64()) && other->toBase64() == array->toBase64() ? 0 : 23;
    }

    int decompositionSettings (const juce::String& text)
    {
        const auto s = SpectralTransientDecomposer::Settings::fromJSON (juce::JSON::parse (text));

        if (s.slowOrder < 5 || s.slowOrder > 15 || s.fastOrder < 5 || s.fastOrder > 15)
            return 30;

        for (auto* t : { s.slowThresholds, s.fastThresholds })
            if (! (t[0] >= t[1] && t[1] >= 0.0 && t[0] <= 1.0))
                return 31;

        return s.freqResolution >= 0.0 && s.timeResolution >= 0.0 ? 0 : 32;
    }

    int median (const std::uint8_t* data, std::size_t size)
    {
        if (size < 1)
            return 0;

        const auto w = (int) data[0] - 8;
        std::vector<float> input ((size - 1) / sizeof (float));

        if (! input.empty())
            std::memcpy (input.data(), data + 1, input.size() * sizeof (float));

        std::vector<float> output (input.size(), -1.0f);
        FallbackMedianFilter filter (w, (int) input.size());
        filter.process (input.data(), output.data());

        for (auto x : output)
            if (! std::isfinite (x))
                return 40;

        return 0;
    }
}

namespace
{
    /** The text as a TensorFlow-style document and as PyTorch layers, then a run of each:
        whatever loads, process() must stay inside its buffers.
    */
    int modelDocument (const juce::String& text)
    {
        juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptNeuralNetwork> nn (
            new ScriptingObjects::ScriptNeuralNetwork (nullptr, "fuzz"));

        const auto document = juce::JSON::parse (text);
        nn->loadTensorFlowModel (document);

        juce::Array<juce::var> inputs;

        for (int i = 0; i < 8; ++i)
            inputs.add (0.125 * i);

        nn->process (0.5);
        nn->process (inputs);

        auto* torch = new juce::DynamicObject();
        torch->setProperty ("layers", text);
        torch->setProperty ("weights", document);
        nn->loadPytorchModel (juce::var (torch));

        const auto out = nn->process (inputs);

        if (auto* b = juce::VariantBuffer::fromVar (out); b != nullptr && b->size() < nn->getNetwork().getNumOutputs())
            return 50;

        nn->getModelJSON();
        return 0;
    }
} // namespace

namespace
{
    /** One slider pack and one display buffer, as a module would hold them. */
    struct FuzzDataHolder : public brel::ExternalDataHolder
    {
        int getNumDataObjects (DataType t) const override
        {
            return t == DataType::SliderPack || t == DataType::DisplayBuffer ? 1 : 0;
        }

        Table* getTable (int) override                          { return nullptr; }
        SliderPackData* getSliderPack (int i) override          { return i == 0 ? pack.get() : nullptr; }
        MultiChannelAudioBuffer* getAudioFile (int) override    { return nullptr; }
        FilterDataObject* getFilterData (int) override          { return nullptr; }
        SimpleRingBuffer* getDisplayBuffer (int i) override     { return i == 0 ? ring.get() : nullptr; }
        bool isDataHolderActive() const override                { return true; }

        SliderPackData::Ptr pack { new SliderPackData() };
        SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
    };

    /** An envelope whose ten display values are plain fields. */
    struct FuzzEnvelope : public flex_ahdsr_base
    {
        void getDisplayState (float* v) const override                      { std::memcpy (v, values, sizeof (values)); }
        void setParameterFromDisplay (int index, double value) override    { values[index] = (float) value; }

        float values[numDisplayValues] = { 10.0f, 20.0f, 30.0f, 0.5f, 40.0f, 1.0f, 0.9f, 0.1f, 0.2f, 0.3f };
    };

    /** The text restored into a flexible envelope's display buffer through a script
        reference: a refused text keeps the state, an accepted one reads back as stored.
    */
    int displayBufferState (const juce::String& text)
    {
        FuzzDataHolder holder;
        FuzzEnvelope envelope;
        vantra::envelope::pimpl::flex_ahdsr_properties::installFor (*holder.ring, &envelope);

        const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptRingBuffer> rb (
            new ScriptingObjects::ScriptRingBuffer (nullptr, 0, &holder));

        float stored[vantra::envelope::pimpl::flex_ahdsr_properties::numStoredParameters];
        const bool isState = vantra::envelope::pimpl::flex_ahdsr_properties::decodeState (text, stored);

        const auto before = rb->toBase64();
        rb->fromBase64 (text, true);
        const auto after = rb->toBase64();

        if (! isState)
            return after == before ? 0 : 60;

        for (auto v : envelope.values)
            if (v != 0.0f && ! std::isnormal (v))
                return 61;

        // What is stored is what a second restore of it gives.
        rb->fromBase64 (after, false);
        return rb->toBase64() == after ? 0 : 62;
    }

    /** Each byte an operation on a slider pack while a script holds up to four buffers over its
        values: counts, the preallocated mode, writes through the buffers and Base64 restores
        of the pack and of the buffers.
        A buffer must stay valid whatever the pack did since it was taken (AddressSanitizer
        sees a stale one), and one taken last must show the pack's values.
    */
    int sliderPackBuffers (const std::uint8_t* data, std::size_t size)
    {
        FuzzDataHolder holder;
        const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptSliderPackData> ref (
            new ScriptingObjects::ScriptSliderPackData (nullptr, 0, &holder));

        juce::var held[4];
        auto& pack = *holder.pack;

        for (std::size_t i = 0; i < size; ++i)
        {
            const auto op = data[i] & 7;
            const auto arg = (int) (data[i] >> 3);

            switch (op)
            {
                case 0:  pack.setNumSliders (arg); break;
                case 1:  pack.setUsePreallocatedLength (arg & 15); break;
                case 2:  held[arg & 3] = ref->getDataAsBuffer(); break;
                case 3:  held[arg & 3] = juce::var(); break;
                case 4:  pack.setValue (arg, 0.5f, juce::dontSendNotification); break;
                case 5:
                {
                    SliderPackData other;
                    other.setNumSliders (arg);
                    pack.fromBase64 (other.toBase64());
                    break;
                }
                case 6:
                    // A held buffer restored from a text of its own size: the samples go into
                    // the memory it shows, which must stay alive with it.
                    if (auto* b = juce::VariantBuffer::fromVar (held[arg & 3]))
                    {
                        juce::VariantBuffer same (b->size());
                        b->fromBase64 (same.toBase64());
                    }

                    break;
                default:
                    // A write through every held buffer at an index within it.
                    for (auto& h : held)
                        if (auto* b = juce::VariantBuffer::fromVar (h); b != nullptr && b->size() > 0)
                            b->setSample (arg % b->size(), (float) arg);

                    break;
            }
        }

        for (auto& h : held)
            if (auto* b = juce::VariantBuffer::fromVar (h))
                for (int s = 0; s < b->size(); ++s)
                    if (! std::isfinite ((float) (double) b->getSample (s)))
                        return 70;

        juce::var fresh = ref->getDataAsBuffer();
        auto* b = juce::VariantBuffer::fromVar (fresh);

        if (b == nullptr || b->size() != pack.getNumSliders())
            return 71;

        b->setSample (0, 0.75f);
        return pack.getValue (0) == 0.75f ? 0 : 72;
    }
} // namespace

int runScriptDataInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto* rest = data + 1;
    const auto restSize = size - 1;
    const auto text = juce::String::createStringFromData (rest, (int) restSize);

    switch (data[0] % 8)
    {
        case 0:  return bufferText (text);
        case 1:  return bufferStream (rest, restSize);
        case 2:  return recordArrayText (text);
        case 3:  return decompositionSettings (text);
        case 4:  return median (rest, restSize);
        case 5:  return modelDocument (text);
        case 6:  return displayBufferState (text);
        default: return sliderPackBuffers (rest, restSize);
    }
}

} // namespace kobu::fuzz

#if KOBU_SCRIPT_DATA_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runScriptDataInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
