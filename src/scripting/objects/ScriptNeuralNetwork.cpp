#include "scripting/objects/ScriptNeuralNetwork.h"

#include "complexdata/ComplexDataBase64.h"
#include "neural/DynamicModel.h"
#include "neural/EmptyModel.h"
#include "neural/TensorFlowModel.h"
#include "neural/nam/NAMModel.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/ScriptFile.h"

#include <juce_graphics/juce_graphics.h>
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "frontend/controller/MainController.h"

namespace kobu::ScriptingObjects
{

namespace
{
    ScriptNeuralNetwork* asNetwork (ApiClass* o) noexcept   { return dynamic_cast<ScriptNeuralNetwork*> (o); }

    NeuralNetwork::Ptr networkFor (ProcessorWithScriptingContent* processor, const juce::String& id)
    {
        const juce::Identifier networkId (id.isNotEmpty() ? id : juce::String ("unnamed"));

        if (processor != nullptr)
            if (auto* holder = NeuralNetwork::Holder::getOrCreate (processor->getMainControllerOfContent()))
                return holder->getOrCreateNeuralNetwork (networkId);

        // Without a main controller the handle keeps a network of its own.
        return new NeuralNetwork (networkId, nullptr);
    }

    /** The value as JSON text with at most 15 decimal places. */
    juce::String toJson (const juce::var& v, bool singleLine)
    {
        return juce::JSON::toString (v, singleLine, 15);
    }
} // namespace

ScriptNeuralNetwork::ScriptNeuralNetwork (ProcessorWithScriptingContent* processor, const juce::String& networkId)
    : ConstScriptingObject (processor, 0),
      network (networkFor (processor, networkId))
{
    registerMethod1 ("process", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* n = asNetwork (o);
        return n != nullptr ? n->process (v) : juce::var::undefined();
    });

    registerMethod0 ("clearModel", [] (ApiClass* o) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->clearModel();
        return juce::var::undefined();
    });

    registerMethod1 ("build", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->build (v);
        return juce::var::undefined();
    });

    registerMethod0 ("reset", [] (ApiClass* o) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->reset();
        return juce::var::undefined();
    });

    registerMethod1 ("loadWeights", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->loadWeights (v);
        return juce::var::undefined();
    });

    registerMethod1 ("createModelJSONFromTextFile", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* n = asNetwork (o);
        return n != nullptr ? n->createModelJSONFromTextFile (v) : juce::var::undefined();
    });

    registerMethod1 ("loadTensorFlowModel", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->loadTensorFlowModel (v);
        return juce::var::undefined();
    });

    registerMethod1 ("loadPytorchModel", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->loadPytorchModel (v);
        return juce::var::undefined();
    });

    registerMethod1 ("loadNAMModel", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* n = asNetwork (o)) n->loadNAMModel (v);
        return juce::var::undefined();
    });

    registerMethod0 ("getModelJSON", [] (ApiClass* o) -> juce::var
    {
        auto* n = asNetwork (o);
        return n != nullptr ? n->getModelJSON() : juce::var::undefined();
    });

    registerMethod2 ("loadOnnxModel", [] (ApiClass* o, const juce::var& data, const juce::var& numOutputs) -> juce::var
    {
        auto* n = asNetwork (o);
        return n != nullptr && n->loadOnnxModel (data, (int) numOutputs);
    });

    registerMethod3 ("processFFTSpectrum", [] (ApiClass* o, const juce::var& fft, const juce::var& h, const juce::var& w) -> juce::var
    {
        auto* n = asNetwork (o);
        return n != nullptr ? n->processFFTSpectrum (fft, (int) h, (int) w) : juce::var (juce::Array<juce::var>());
    });

    updateBuffers();
}

ScriptNeuralNetwork::~ScriptNeuralNetwork() = default;

juce::File ScriptNeuralNetwork::getLibraryFolder()
{
    return FrontendHandler::getAppDataDirectory();
}

//==============================================================================
juce::var ScriptNeuralNetwork::process (const juce::var& input)
{
    // The counts of the model that the network holds now, whoever loaded it: another handle
    // of the same ID, or the node graph's node. While another thread swaps the models (the
    // model does not run then) the counts of the last load through this handle stand in.
    int numInputs = modelInputs;
    int numOutputs = modelOutputs;
    network->tryGetNumInputsAndOutputs (numInputs, numOutputs);

    // A model that another user loaded gets buffers of its own counts here, except on an audio
    // thread, which allocates nothing: there it runs once a call elsewhere has made them.
    if (! buffersFit (numInputs, numOutputs) && ! isOnAudioThread())
        makeBuffers (numInputs, numOutputs);

    float singleInput = 0.0f;
    const float* in = nullptr;
    int inCapacity = 0;

    if (numInputs == 1)
    {
        singleInput = (float) (double) input;
        in = &singleInput;
        inCapacity = 1;
    }
    else if (auto* b = juce::VariantBuffer::fromVar (input))
    {
        // The model reads its first numInputs samples; a shorter buffer runs nothing.
        if (b->size() >= numInputs)
        {
            in = b->getReadPointer();
            inCapacity = b->size();
        }
    }
    else if (auto* a = input.getArray(); a != nullptr && inputBuffer != nullptr)
    {
        // The first values of the array; an array shorter than the model's input runs nothing.
        if (a->size() >= numInputs && inputBuffer->size() >= numInputs)
        {
            auto* dst = inputBuffer->getWritePointer();

            for (int i = 0; i < numInputs; ++i)
                dst[i] = (float) (double) a->getReference (i);

            in = dst;
            inCapacity = inputBuffer->size();
        }
    }

    if (numOutputs == 1)
    {
        float singleOutput = 0.0f;

        if (in != nullptr)
            network->process (0, in, inCapacity, &singleOutput, 1);

        return singleOutput;
    }

    // No output, or no buffer of the model's size yet (an audio thread's call): nothing.
    auto* out = outputBuffer.get();

    if (out == nullptr || out->size() != numOutputs)
        return juce::var::undefined();

    if (in != nullptr)
        network->process (0, in, inCapacity, out->getWritePointer(), out->size());

    return juce::var (out);
}

bool ScriptNeuralNetwork::buffersFit (int numInputs, int numOutputs) const noexcept
{
    const auto fits = [] (const juce::VariantBuffer::Ptr& b, int count)
    {
        return count < 2 || (b != nullptr && b->size() == count);
    };

    return fits (inputBuffer, numInputs) && fits (outputBuffer, numOutputs);
}

bool ScriptNeuralNetwork::isOnAudioThread() const noexcept
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
    return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
}

void ScriptNeuralNetwork::setModelForAllInstances (std::unique_ptr<NeuralNetwork::ModelBase> model)
{
    network->setModel (std::move (model), std::max (1, network->getNumInstances()));
}

void ScriptNeuralNetwork::updateBuffers()
{
    modelInputs = network->getNumInputs();
    modelOutputs = network->getNumOutputs();
    makeBuffers (modelInputs, modelOutputs);
}

void ScriptNeuralNetwork::makeBuffers (int numInputs, int numOutputs)
{
    // A count below 2 needs no buffer and leaves the one there was.
    if (numInputs >= 2)
        inputBuffer = new juce::VariantBuffer (numInputs);

    if (numOutputs >= 2)
        outputBuffer = new juce::VariantBuffer (numOutputs);
}

void ScriptNeuralNetwork::clearModel()
{
    network->clearModel();
    modelInputs = network->getNumInputs();
    modelOutputs = network->getNumOutputs();
}

void ScriptNeuralNetwork::build (const juce::var& modelDescription)
{
    // A failed build leaves the instances as they were; the script sees no error.
    network->build (modelDescription);
    updateBuffers();
}

void ScriptNeuralNetwork::reset()
{
    network->reset (-1);
}

void ScriptNeuralNetwork::loadWeights (const juce::var& weights)
{
    network->loadWeights (toJson (weights, true));
}

juce::var ScriptNeuralNetwork::createModelJSONFromTextFile (const juce::var& fileObject)
{
    if (auto* f = ScriptFile::fromVar (fileObject))
        return DynamicModel::createModelJSONFromText (f->getFile().loadFileAsString());

    return juce::var::undefined();
}

void ScriptNeuralNetwork::loadTensorFlowModel (const juce::var& modelJson)
{
    auto result = juce::Result::ok();

    if (auto model = TensorFlowModel::createFromText (toJson (modelJson, false), result))
        setModelForAllInstances (std::move (model));

    updateBuffers();
}

void ScriptNeuralNetwork::loadPytorchModel (const juce::var& layersAndWeights)
{
    const auto description = DynamicModel::createModelJSONFromText (layersAndWeights["layers"].toString());
    const auto weights = toJson (layersAndWeights["weights"], false);

    if (network->build (description).wasOk())
        network->loadWeights (weights);

    updateBuffers();
}

void ScriptNeuralNetwork::loadNAMModel (const juce::var& modelJson)
{
    // An object that holds no readable weight list keeps the models loaded before: a model
    // of zero weights would silence the sound without a word.
    auto model = std::make_unique<NAMModel> (modelJson);

    if (model->getLoadResult().wasOk())
        setModelForAllInstances (std::move (model));

    updateBuffers();
}

juce::var ScriptNeuralNetwork::getModelJSON()
{
    // Only the models that run a layer stack describe themselves; the others give nothing.
    auto layers = network->describeLayers();

    if (auto* a = layers.getArray(); a != nullptr && ! a->isEmpty())
        return layers;

    return juce::var::undefined();
}

//==============================================================================
bool ScriptNeuralNetwork::loadOnnxModel (const juce::var& base64Data, int numOutputs)
{
    // A count outside the range gets no room rather than an allocation that cannot succeed.
    onnxOutput.assign ((size_t) juce::jlimit (0, maxOnnxOutputs, numOutputs), 0.0f);

    // The library is looked for once, when the first loader is made.
    if (onnx == nullptr)
        onnx = new ONNXLoader (getLibraryFolder());

    // The count before the "." is checked against the text first: JUCE's decoder would size
    // its block from a damaged count as it stands and throw. Damaged data keeps the model
    // that was loaded before.
    juce::MemoryBlock bytes;

    if (! ComplexDataBase64::decode (base64Data.toString(), bytes, maxOnnxModelSize))
    {
        onnx->setError ("The model data is no valid Base64 text");
        return false;
    }

    onnx->unloadModel();
    onnx->loadModel (bytes.getData(), bytes.getSize());

    return onnx->getResult().wasOk();
}

juce::var ScriptNeuralNetwork::processFFTSpectrum (const juce::var& fftObject, int height, int width)
{
    auto* fft = dynamic_cast<ScriptFFT*> (fftObject.getObject());

    // "fftObject is not a FFT object." / "ONNX model is not loaded. use loadOnnxModel() before
    // calling this method": an empty array, no error.
    if (fft == nullptr || onnx == nullptr)
        return juce::Array<juce::var>();

    if (onnx->isModelLoaded())
    {
        const auto image = fft->getSpectrumImage (0, height, width);
        const auto colourSchemeIsZero = (int) fft->getSpectrum2DParameters()["ColourScheme"] == 0;

        // The library reads the picture's bytes as they are: only ARGB pixels (the format of
        // the spectrum's image; a size the spectrum cannot be drawn at gives none) are sent.
        if (onnx->hasFunction ("runModel"))
        {
            if (image.isValid() && image.getFormat() == juce::Image::ARGB)
            {
                juce::MemoryOutputStream png;
                juce::PNGImageFormat().writeImageToStream (image, png);
                onnx->runModel (png.getData(), png.getDataSize(), onnxOutput.data(), onnxOutput.size(), colourSchemeIsZero);
            }
            else
            {
                onnx->setError ("The image must have ARGB pixel format to be consistent between Windows / macOS");
            }
        }
    }

    juce::Array<juce::var> result;
    result.ensureStorageAllocated ((int) onnxOutput.size());

    for (auto v : onnxOutput)
        result.add (v);

    return result;
}

} // namespace kobu::ScriptingObjects
