/*
 * Turns a JSON model document into a stack of inference layers and wraps it as a network model.
 * Text is parsed in buildStack(), which walks the layers in order and gives makeLayer() the output
 * size of the layer before. The small readers check shapes and counts before values reach a layer.
 * Errors travel as exceptions up to createFromText(), which turns them into a failed result and a
 * null pointer, so no half-built model gets out.
 */
#include "neural/TensorFlowModel.h"

#include "neural/layers/ActivationLayer.h"
#include "neural/layers/BatchNormLayer.h"
#include "neural/layers/Conv1DLayer.h"
#include "neural/layers/DenseLayer.h"
#include "neural/layers/GRULayer.h"
#include "neural/layers/LSTMLayer.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kobu
{

namespace
{
    using json = nlohmann::json;

    /** A document that does not describe a model we can build. */
    struct ModelError : public std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Throws instead of returning, so the readers need no error paths of their own. The noreturn
    // mark also lets makeLayer() end in a call to it.
    [[noreturn]] void fail (const juce::String& text)
    {
        throw ModelError (text.toStdString());
    }

    /** A size member: a positive integer, or the last element of an array of them. */
    int readSize (const json& j, const char* what)
    {
        // Only the last element counts: [null, 8] gives 8, and so does a plain 8. An empty array
        // is not an integer and is refused, as is 8.0.
        const auto& v = j.is_array() && ! j.empty() ? j.back() : j;

        if (! v.is_number_integer())
            fail (juce::String (what) + " must end with an integer");

        const auto n = v.get<juce::int64>();

        // Checked in 64 bits before the cast, so a huge number cannot wrap into a valid int.
        if (n < 1 || n > nn::Layer::maxSize)
            fail (juce::String (what) + " is out of range: " + juce::String (n));

        return (int) n;
    }

    std::vector<float> readVector (const json& j, int size, const juce::String& what)
    {
        // Throws a json exception when the value is not an array of numbers; createFromText()
        // catches it like a ModelError.
        auto v = j.get<std::vector<float>>();

        if ((int) v.size() != size)
            fail (what + " has " + juce::String ((int) v.size()) + " values, the layer needs " + juce::String (size));

        return v;
    }

    std::vector<std::vector<float>> readMatrix (const json& j, int rows, int columns, const juce::String& what)
    {
        // The row count is compared first, so the reserve below is never larger than what the
        // document really holds.
        if (! j.is_array() || (int) j.size() != rows)
            fail (what + " needs " + juce::String (rows) + " rows");

        std::vector<std::vector<float>> m;
        m.reserve ((size_t) rows);

        for (const auto& r : j)
            m.push_back (readVector (r, columns, what + " row"));

        return m;
    }

    nn::Activation::Kind readActivation (const json& layer)
    {
        auto kind = nn::Activation::Kind::none;
        // A layer without the member passes an empty name to fromName(). The name is checked for
        // each layer type, including those that make no use of the activation.
        const auto name = layer.contains ("activation") ? juce::String (layer.at ("activation").get<std::string>()) : juce::String();

        if (! nn::Activation::fromName (name, kind))
            fail ("Unknown activation " + name);

        return kind;
    }

    // Returns a reference into the parsed document, which buildStack() keeps alive while the layer
    // is made. Index 2 needs at least three arrays.
    const json& weightAt (const json& layer, size_t index, const juce::String& type)
    {
        const auto& w = layer.at ("weights");

        if (! w.is_array() || w.size() <= index)
            fail ("The " + type + " layer needs " + juce::String ((int) index + 1) + " weight arrays");

        return w[index];
    }

    std::unique_ptr<nn::Layer> makeLayer (const json& layer, int in, juce::int64& modelValues)
    {
        // Called before the weights are read, so an oversized layer is refused before its memory
        // is taken. It also adds to the model's running total, which buildStack() checks after
        // each layer.
        auto checkCount = [&modelValues] (juce::int64 n, const juce::String& type)
        {
            if (n > nn::Layer::maxValuesPerLayer)
                fail ("The " + type + " layer is too large");

            modelValues += n;
        };

        const auto type = juce::String (layer.at ("type").get<std::string>());

        // Tested before the other members are read, so an unknown type is reported by name and not
        // as a missing "shape".
        if (! juce::StringArray { "dense", "conv1d", "gru", "lstm", "batchnorm", "activation" }.contains (type))
            fail ("Can't create layer with ID " + type);

        const auto out = readSize (layer.at ("shape"), "\"shape\"");
        const auto activation = readActivation (layer);

        if (type == "dense")
        {
            checkCount ((juce::int64) in * out, type);
            // The document stores one row per input and one column per output, while setWeight()
            // takes the output first. With 2 inputs and 3 outputs, k has 2 rows of 3 values, and
            // k[1][2] becomes the weight of output 2 from input 1.
            const auto k = readMatrix (weightAt (layer, 0, type), in, out, "The dense kernel");
            const auto b = readVector (weightAt (layer, 1, type), out, "The dense bias");
            auto d = std::make_unique<nn::DenseLayer> (in, out, activation);

            for (int i = 0; i < in; ++i)
                for (int o = 0; o < out; ++o)
                    d->setWeight (o, i, k[(size_t) i][(size_t) o]);

            for (int o = 0; o < out; ++o)
                d->setBias (o, b[(size_t) o]);

            return d;
        }

        if (type == "conv1d")
        {
            const auto kernelSize = readSize (layer.at ("kernel_size"), "\"kernel_size\"");
            const auto dilation = layer.contains ("dilation") ? readSize (layer.at ("dilation"), "\"dilation\"") : 1;
            checkCount (nn::Conv1DLayer::getNumValues (in, out, kernelSize, dilation), type);

            // Nested as tap, input, output: a kernel size of 3 with 1 input and 4 outputs needs 3
            // taps, each with one row of 4 values. Taps keep their document order.
            const auto& kernel = weightAt (layer, 0, type);

            if (! kernel.is_array() || (int) kernel.size() != kernelSize)
                fail ("The conv1d kernel needs " + juce::String (kernelSize) + " taps");

            std::vector<std::vector<std::vector<float>>> taps;

            for (const auto& t : kernel)
                taps.push_back (readMatrix (t, in, out, "The conv1d kernel tap"));

            const auto b = readVector (weightAt (layer, 1, type), out, "The conv1d bias");
            auto c = std::make_unique<nn::Conv1DLayer> (in, out, kernelSize, dilation, activation);

            for (int k = 0; k < kernelSize; ++k)
                for (int i = 0; i < in; ++i)
                    for (int o = 0; o < out; ++o)
                        c->setWeight (k, o, i, taps[(size_t) k][(size_t) i][(size_t) o]);

            for (int o = 0; o < out; ++o)
                c->setBias (o, b[(size_t) o]);

            return c;
        }

        if (type == "gru" || type == "lstm")
        {
            const auto gates = type == "gru" ? 3 : 4;
            // With 1 input and 2 units a gru counts 3 * 2 * (1 + 2 + 2) = 30: 6 input weights, 12
            // recurrent weights and two bias rows of 6. The cast comes first so that the product
            // is formed in 64 bits.
            checkCount ((juce::int64) gates * out * (in + out + 2), type);

            const auto k = readMatrix (weightAt (layer, 0, type), in, gates * out, "The " + type + " kernel");
            const auto r = readMatrix (weightAt (layer, 1, type), out, gates * out, "The " + type + " recurrent kernel");

            // Transposes both kernels from a row per source to a row per gate value. The column
            // index g is carried over unchanged, so the gates must come in the order the layer
            // class uses.
            auto copyKernels = [&] (auto& inputWeights, auto& recurrentWeights)
            {
                for (int g = 0; g < gates * out; ++g)
                {
                    for (int i = 0; i < in; ++i)
                        inputWeights (g, i) = k[(size_t) i][(size_t) g];

                    for (int u = 0; u < out; ++u)
                        recurrentWeights (g, u) = r[(size_t) u][(size_t) g];
                }
            };

            if (type == "gru")
            {
                // The gru has two bias rows, the first for the input side and the second for the
                // recurrent side; the lstm below has a single vector.
                const auto b = readMatrix (weightAt (layer, 2, type), 2, gates * out, "The gru bias");
                auto l = std::make_unique<nn::GRULayer> (in, out);
                copyKernels (l->getInputWeights(), l->getRecurrentWeights());

                for (int g = 0; g < gates * out; ++g)
                {
                    l->getInputBias()[g] = b[0][(size_t) g];
                    l->getRecurrentBias()[g] = b[1][(size_t) g];
                }

                return l;
            }

            const auto b = readVector (weightAt (layer, 2, type), gates * out, "The lstm bias");
            auto l = std::make_unique<nn::LSTMLayer> (in, out);
            copyKernels (l->getInputWeights(), l->getRecurrentWeights());

            for (int g = 0; g < gates * out; ++g)
                l->getBias()[g] = b[(size_t) g];

            return l;
        }

        // Only batchnorm and activation get here. Both work value by value, so their shape must
        // repeat the input size.
        if (out != in)
            fail ("The " + type + " layer must have as many outputs as inputs");

        checkCount (2 * (juce::int64) in, type);

        if (type == "batchnorm")
        {
            const auto gamma = readVector (weightAt (layer, 0, type), in, "The batchnorm gamma");
            const auto beta = readVector (weightAt (layer, 1, type), in, "The batchnorm beta");
            const auto mean = readVector (weightAt (layer, 2, type), in, "The batchnorm mean");
            const auto variance = readVector (weightAt (layer, 3, type), in, "The batchnorm variance");
            const auto epsilon = layer.contains ("epsilon") ? layer.at ("epsilon").get<float>() : 0.001f;
            auto l = std::make_unique<nn::BatchNormLayer> (in);

            for (int i = 0; i < in; ++i)
            {
                // Batch normalisation divides by the root of this sum. A variance of 0 passes with
                // the default epsilon, since 0.001 is above 0. Written as a negated comparison,
                // the test also refuses NaN.
                if (! (variance[(size_t) i] + epsilon > 0.0f))
                    fail ("The batchnorm variance must be positive");

                l->set (i, gamma[(size_t) i], beta[(size_t) i], mean[(size_t) i], variance[(size_t) i], epsilon);
            }

            return l;
        }

        if (type == "activation")
            return std::make_unique<nn::ActivationLayer> (in, activation);

        // No type that passed the list above gets this far; a name added there without a branch
        // would end here.
        fail ("Can't create layer with ID " + type);
    }

    std::unique_ptr<nn::LayerStack> buildStack (const std::string& text)
    {
        const auto doc = json::parse (text);
        const auto numInputs = readSize (doc.at ("in_shape"), "\"in_shape\"");
        const auto& layers = doc.at ("layers");

        if (! layers.is_array() || layers.empty())
            fail ("The model has no layers");

        auto stack = std::make_unique<nn::LayerStack> (numInputs);
        juce::int64 numValues = 0;

        for (const auto& l : layers)
        {
            // The first layer takes the document's input size, later ones the output size so far.
            // With an input size of 1, a gru of 8 and a dense of 1, the layers get 1 and then 8
            // inputs.
            auto layer = makeLayer (l, stack->getNumLayers() == 0 ? numInputs : stack->getOutputSize(), numValues);

            if (numValues > nn::Layer::maxValuesPerModel)
                fail ("The model is too large");

            if (! stack->add (std::move (layer)))
                fail ("A layer does not fit the one before it");
        }

        return stack;
    }
} // namespace

std::unique_ptr<TensorFlowModel> TensorFlowModel::create (const juce::var& document, juce::Result& result)
{
    // Goes through text so that both entry points share one parser and the model can keep its
    // source. Up to 15 decimal places are written for the weights.
    return createFromText (juce::JSON::toString (document, true, 15), result);
}

std::unique_ptr<TensorFlowModel> TensorFlowModel::createFromText (const juce::String& jsonText, juce::Result& result)
{
    std::unique_ptr<TensorFlowModel> m (new TensorFlowModel());

    try
    {
        // Parse errors, missing members, wrong types and ModelError all derive from
        // std::exception. The bad_alloc handler must stay first, or the general one would take it.
        m->model = buildStack (jsonText.toStdString());
    }
    catch (const std::bad_alloc&)
    {
        result = juce::Result::fail ("The model is too large");
        return nullptr;
    }
    catch (const std::exception& e)
    {
        result = juce::Result::fail (e.what());
        return nullptr;
    }

    // Reached only with a complete stack, so the sizes always match the layers. The state is
    // cleared before the model is handed out.
    m->modelJson = jsonText;
    m->numInputs = m->model->getInputSize();
    m->numOutputs = m->model->getOutputSize();
    m->model->reset();
    result = juce::Result::ok();
    return m;
}

NeuralNetwork::ModelBase* TensorFlowModel::clone() const
{
    auto* c = new TensorFlowModel();
    c->numInputs = numInputs;
    c->numOutputs = numOutputs;
    // The stack is cloned too, so that each instance runs on its own layers.
    c->model = model->clone();
    c->modelJson = modelJson;
    return c;
}

juce::Result TensorFlowModel::loadWeights (const juce::String&)
{
    // The text is not looked at: the weights were already read with the layers, and the model
    // stays as it is.
    return juce::Result::fail ("Tensor Flow models will initialise their weights with the model JSON");
}

} // namespace kobu
