#pragma once

#include "neural/NeuralNetwork.h"
#include "neural/ONNXLoader.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/processors/VariantBuffer.h"

#include <vector>

namespace kobu::ScriptingObjects
{

/** The script object "NeuralNetwork" (Engine.createNeuralNetwork (id)): a handle on the
    network of that id in the main controller's list, which other handles and the neural node
    may share.

    Through it a script builds or loads a model (a layer description with its weights, a
    TensorFlow-style document, a PyTorch export, a NAM amp model) into every instance of the
    network, runs the first instance on a value, an array or a buffer, and runs an image model
    of the external inference library (kobu::ONNXLoader) over the input spectrogram of an FFT
    object.

    A model of one input and one output takes and gives numbers; a model with more of either
    reads from and writes into buffers made when the model is loaded (the output buffer is the
    same object on every call). process() allocates nothing and never waits: while another
    thread swaps the models, the model does not run and the output keeps its value.

    Nothing here raises a script error: a model that cannot be read leaves the previous one,
    and the inference library's outcome is only visible through loadOnnxModel()'s result.
*/
class ScriptNeuralNetwork : public ConstScriptingObject
{
public:
    ScriptNeuralNetwork (ProcessorWithScriptingContent* processor, const juce::String& networkId);
    ~ScriptNeuralNetwork() override;

    juce::Identifier getObjectName() const override     { return "NeuralNetwork"; }

    //==============================================================================
    /** Runs the first instance on a number, an array or a buffer (see the class): a number for
        a model of one output, else the output buffer (void when the model has no output). The
        counts are those of the model the network holds now, also one that another handle or
        the node graph loaded.
    */
    juce::var process (const juce::var& input);

    void clearModel();
    void build (const juce::var& modelDescription);
    void reset();
    void loadWeights (const juce::var& weights);
    juce::var createModelJSONFromTextFile (const juce::var& fileObject);
    void loadTensorFlowModel (const juce::var& modelJson);
    void loadPytorchModel (const juce::var& layersAndWeights);
    void loadNAMModel (const juce::var& modelJson);
    juce::var getModelJSON();

    /** Loads a model of the inference library from its bytes in JUCE's memory-block Base64
        form and keeps room for numOutputs values; true when the library reports no error.
        The library is looked for once, with the first call. A text that is not in that form
        (a negative count, a count its characters cannot carry) gives false and keeps the
        model loaded before.
    */
    bool loadOnnxModel (const juce::var& base64Data, int numOutputs);

    /** Runs the inference model on the input spectrogram of the FFT object, as a PNG image of
        width × height; the outputs of the last successful run (zeros before) as an array, or
        an empty array without an FFT object or before loadOnnxModel().
    */
    juce::var processFFTSpectrum (const juce::var& fftObject, int height, int width);

    //==============================================================================
    NeuralNetwork& getNetwork() noexcept                { return *network; }
    const ONNXLoader* getOnnxLoader() const noexcept    { return onnx.get(); }

    /** The folder the inference library is looked for in (the application data folder). */
    static juce::File getLibraryFolder();

    /** The largest number of outputs loadOnnxModel() keeps room for. */
    static constexpr int maxOnnxOutputs = 1 << 20;

    /** The largest model that loadOnnxModel() decodes (1 GB); a text that claims more, or more
        than its characters carry, is refused.
    */
    static constexpr juce::uint64 maxOnnxModelSize = 1024u * 1024u * 1024u;

private:
    void setModelForAllInstances (std::unique_ptr<NeuralNetwork::ModelBase> model);
    void updateBuffers();
    void makeBuffers (int numInputs, int numOutputs);
    bool buffersFit (int numInputs, int numOutputs) const noexcept;
    bool isOnAudioThread() const noexcept;

    NeuralNetwork::Ptr network;
    juce::VariantBuffer::Ptr inputBuffer, outputBuffer;
    ONNXLoader::Ptr onnx;
    std::vector<float> onnxOutput;
    int modelInputs = 0, modelOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE (ScriptNeuralNetwork)
};

} // namespace kobu::ScriptingObjects
