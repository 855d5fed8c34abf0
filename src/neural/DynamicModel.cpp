/*
 * Turns a layer description into a stack of dense and activation layers, fills it with weights
 * from JSON, and converts the printed structure of a PyTorch module into such a description. The
 * usual path is createModelJSONFromText(), create(), then loadWeights(), since weights need
 * existing layers to go into. Layer records and stack run in parallel: record i describes layer i,
 * and the weight loader relies on that.
 */
#include "neural/DynamicModel.h"

#include "neural/layers/ActivationLayer.h"
#include "neural/layers/DenseLayer.h"

#include <nlohmann/json.hpp>

namespace kobu
{

juce::var DynamicModel::LayerInfo::toJSON() const
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("type", type.toString());
    obj->setProperty ("name", name);
    obj->setProperty ("inputs", inputs);
    obj->setProperty ("outputs", outputs);
    obj->setProperty ("isActivation", isActivation);
    return juce::var (obj);
}

//==============================================================================
std::unique_ptr<DynamicModel> DynamicModel::create (const juce::var& description, juce::Result& result)
{
    // The constructor is private, so std::make_unique cannot be used. The description is cloned
    // deeply so that later edits of the caller's var do not reach the model.
    std::unique_ptr<DynamicModel> m (new DynamicModel());
    m->description = description.clone();

    if (auto* list = description.getArray())
    {
        for (const auto& v : *list)
        {
            LayerInfo info;
            const auto typeText = v["type"].toString();

            // An Identifier must not be made from an empty string, so a missing type stays a null
            // Identifier and is refused below as an unknown type.
            if (typeText.isNotEmpty())
                info.type = juce::Identifier (typeText);

            info.name = v["name"].toString();
            info.inputs = (int) v["inputs"];
            info.outputs = (int) v["outputs"];
            info.isActivation = (bool) v["isActivation"];
            m->layers.push_back (info);
        }
    }

    if (! m->layers.empty())
    {
        m->numInputs = m->layers.front().inputs;
        m->numOutputs = m->layers.back().outputs;
    }

    m->model = std::make_unique<nn::LayerStack> (m->numInputs);
    juce::int64 numValues = 0;

    for (size_t i = 0; i < m->layers.size(); ++i)
    {
        const auto& info = m->layers[i];
        const auto t = info.type.toString();
        const auto isDense = t == "Linear";

        nn::Activation::Kind kind = nn::Activation::Kind::none;

        if (t == "Tanh")          kind = nn::Activation::Kind::tanh;
        else if (t == "ReLU")     kind = nn::Activation::Kind::relu;
        else if (t == "Sigmoid")  kind = nn::Activation::Kind::sigmoid;
        else if (! isDense)
        {
            result = juce::Result::fail ("Can't create layer with ID " + t);
            return nullptr;
        }

        const auto where = "Layer " + juce::String ((int) i) + " (" + info.name + "): ";

        // The product is formed in 64 bits so that it cannot overflow, and the sizes are checked
        // before this layer is made with them.
        if (info.inputs < 1 || info.outputs < 1 || info.inputs > nn::Layer::maxSize || info.outputs > nn::Layer::maxSize
             || (juce::int64) info.inputs * info.outputs > nn::Layer::maxValuesPerLayer)
        {
            result = juce::Result::fail (where + "the sizes " + juce::String (info.inputs) + " -> "
                                         + juce::String (info.outputs) + " are out of range");
            return nullptr;
        }

        // Weights plus one bias per output: 4 -> 8 adds 4 * 8 + 8 = 40. Activations count by the
        // same formula, so a following 8 -> 8 brings the sum to 112.
        numValues += (juce::int64) info.inputs * info.outputs + info.outputs;

        if (numValues > nn::Layer::maxValuesPerModel)
        {
            result = juce::Result::fail (where + "the model is too large");
            return nullptr;
        }

        if (i > 0 && info.inputs != m->layers[i - 1].outputs)
        {
            result = juce::Result::fail (where + "takes " + juce::String (info.inputs)
                                         + " inputs, but the layer before it gives " + juce::String (m->layers[i - 1].outputs));
            return nullptr;
        }

        if (! isDense && info.outputs != info.inputs)
        {
            result = juce::Result::fail (where + "an activation must have as many outputs as inputs");
            return nullptr;
        }

        std::unique_ptr<nn::Layer> layer;

        if (isDense)
            layer = std::make_unique<nn::DenseLayer> (info.inputs, info.outputs);
        else
            layer = std::make_unique<nn::ActivationLayer> (info.inputs, kind);

        // Every record adds one layer or ends the build, which keeps record i and layer i in step
        // for loadLayerWeights().
        if (! m->model->add (std::move (layer)))
        {
            result = juce::Result::fail (where + "does not fit the layer before it");
            return nullptr;
        }
    }

    result = juce::Result::ok();
    return m;
}

//==============================================================================
juce::Result DynamicModel::loadLayerWeights (const std::vector<LayerInfo>& layers, nn::LayerStack& model,
                                             const juce::String& weightsJson)
{
    using Rows = std::vector<std::vector<float>>;

    // Values read for one layer and waiting to be copied; the layer pointer is not owned and
    // points into the model being loaded.
    struct Pending
    {
        nn::DenseLayer* layer;
        Rows rows;
        std::vector<float> bias;
    };

    // The JSON library throws on bad text, a missing key or a value of the wrong type; the
    // handlers below turn that into a failed Result.
    try
    {
        const auto doc = nlohmann::json::parse (weightsJson.toStdString());
        std::vector<Pending> pending;

        for (size_t i = 0; i < layers.size(); ++i)
        {
            const auto& info = layers[i];

            if (info.isActivation)
                continue;

            auto* dense = dynamic_cast<nn::DenseLayer*> (model.getLayer ((int) i));

            if (info.type.toString() != "Linear" || dense == nullptr)
                return juce::Result::fail ("Unknown type " + info.type.toString());

            const auto key = info.name.toStdString();
            // A layer named "net.0" reads "net.0.weight" and "net.0.bias"; at() throws when either
            // is missing.
            Pending p { dense, doc.at (key + ".weight").get<Rows>(), doc.at (key + ".bias").get<std::vector<float>>() };

            const auto numOut = (size_t) dense->getOutputSize();
            const auto numIn = (size_t) dense->getInputSize();
            // Rows are outputs and columns are inputs: a 2 -> 3 layer needs at least 3 rows of at
            // least 2 numbers. Surplus rows and numbers are accepted but not copied. The loop
            // tests rowsFit first, so it does not index absent rows.
            auto rowsFit = p.rows.size() >= numOut;

            for (size_t j = 0; rowsFit && j < numOut; ++j)
                rowsFit = p.rows[j].size() >= numIn;

            if (! rowsFit)
                return juce::Result::fail (info.name + ".weight needs " + juce::String ((int) numOut) + " rows of "
                                           + juce::String ((int) numIn) + " numbers");

            if (p.bias.size() < numOut)
                return juce::Result::fail (info.name + ".bias needs " + juce::String ((int) numOut) + " numbers");

            pending.push_back (std::move (p));
        }

        for (auto& p : pending)
        {
            for (int j = 0; j < p.layer->getOutputSize(); ++j)
            {
                for (int k = 0; k < p.layer->getInputSize(); ++k)
                    p.layer->setWeight (j, k, p.rows[(size_t) j][(size_t) k]);

                p.layer->setBias (j, p.bias[(size_t) j]);
            }
        }
    }
    catch (const nlohmann::json::exception& e)
    {
        return juce::Result::fail (e.what());
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("The weights are too large");
    }

    return juce::Result::ok();
}

//==============================================================================
void DynamicModel::reset() noexcept
{
    model->reset();
}

void DynamicModel::process (const float* input, float* output) noexcept
{
    model->forward (input, output);
}

// The stack is cloned rather than shared because NeuralNetwork loads new weights into copies while
// the old instances keep running. The caller owns the returned pointer.
NeuralNetwork::ModelBase* DynamicModel::clone() const
{
    auto* c = new DynamicModel();
    c->weightsJson = weightsJson;
    c->layers = layers;
    c->model = model->clone();
    c->numInputs = numInputs;
    c->numOutputs = numOutputs;
    c->description = description;
    return c;
}

juce::Result DynamicModel::loadWeights (const juce::String& jsonText)
{
    auto r = loadLayerWeights (layers, *model, jsonText);

    // The text is kept only after a successful load, so it matches the weights in the stack when
    // clone() hands both on.
    if (r.wasOk())
        weightsJson = jsonText;

    return r;
}

//==============================================================================
juce::var DynamicModel::createModelJSONFromText (const juce::String& source)
{
    // A text read from a file may hold bytes that are no UTF-8, which JUCE's string functions
    // read past their end: such a text is taken byte by byte instead.
    auto text = source;
    const auto* raw = source.toRawUTF8();
    const auto numBytes = (int) source.getNumBytesAsUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, numBytes))
    {
        // raw points into source, not text, so it stays valid when text is emptied. A byte from
        // 128 to 255 becomes the character of the same number, which takes two bytes in UTF-8,
        // hence twice the space.
        text = {};
        text.preallocateBytes ((size_t) numBytes * 2);

        for (int i = 0; i < numBytes; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) raw[i]);
    }

    std::vector<LayerInfo> records;
    juce::String prefix;

    auto readInt = [] (const juce::String& s)
    {
        // A decimal integer after white space and a sign; 0 when no digit comes first.
        auto p = s.getCharPointer();

        while (p.isWhitespace())
            ++p;

        auto negative = false;

        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');

        juce::int64 v = 0;

        // The bound keeps v within 64 bits however many digits follow: "9999999999" is read whole
        // and then limited to 2147483647. Reading ends at the first character that is no digit, so
        // "12x" gives 12.
        while (p.isDigit() && v < 1000000000)
            v = v * 10 + (int) (*p++ - '0');

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                                   negative ? -v : v);
    };

    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();

        if (line.startsWithChar (')'))
        {
            prefix = {};
            continue;
        }

        if (! line.startsWithChar ('('))
            continue;

        // For "(0): Linear(in_features=4, out_features=8)" the first token gives the name "0", the
        // second the type and sizes. Inside the container "net" the name becomes "net.0", the form
        // the weight keys use.
        const auto tokens = juce::StringArray::fromTokens (line, ":", {});

        LayerInfo info;
        const auto ownName = tokens[0].removeCharacters ("()");
        info.name = prefix.isEmpty() ? ownName : prefix + "." + ownName;

        if (tokens.size() > 1)
        {
            const auto& second = tokens[1];
            const auto bracket = second.indexOfChar ('(');
            const auto typeText = (bracket < 0 ? second : second.substring (0, bracket)).trim();

            if (typeText.isNotEmpty())
                info.type = juce::Identifier (typeText);

            if (bracket >= 0)
            {
                auto args = second.substring (bracket + 1);
                const auto close = args.lastIndexOfChar (')');

                if (close >= 0)
                    args = args.substring (0, close);

                for (auto a : juce::StringArray::fromTokens (args.trim(), ",", {}))
                {
                    // Other arguments, such as bias=True, are skipped. A size without "=" has an
                    // empty second part, which readInt() takes as 0.
                    const auto parts = juce::StringArray::fromTokens (a.trim(), "=", {});

                    if (parts[0] == "in_features")
                        info.inputs = readInt (parts[1]);
                    else if (parts[0] == "out_features")
                        info.outputs = readInt (parts[1]);
                }
            }
        }

        if (info.type.toString() == "Sequential")
            prefix = info.name;

        records.push_back (info);
    }

    // Containers must go before the sizes are filled in: their own sizes are 0, and a Tanh printed
    // right after one would take that 0 instead of the outputs of the Linear before it.
    records.erase (std::remove_if (records.begin(), records.end(),
                                   [] (const LayerInfo& l) { return l.type.toString() == "Sequential"; }),
                   records.end());

    // A printed activation carries no sizes, which is how it is recognised. After Linear 4 -> 8, a
    // Tanh becomes 8 -> 8, and going forwards lets a second activation in a row take the sizes
    // just filled in. The first record has no predecessor and stays as read.
    for (size_t i = 1; i < records.size(); ++i)
    {
        if (records[i].inputs == 0)
        {
            records[i].isActivation = true;
            records[i].inputs = records[i - 1].outputs;
            records[i].outputs = records[i - 1].outputs;
        }
    }

    juce::Array<juce::var> list;

    for (const auto& r : records)
        list.add (r.toJSON());

    return juce::var (list);
}

} // namespace kobu
