#include "neural/nam/NAMModel.h"

#include <nlohmann/json.hpp>

namespace kobu
{

namespace
{
    template <typename T>
    std::unique_ptr<T> makeZeroed()
    {
        auto p = std::make_unique<T>();
        std::memset (static_cast<void*> (p.get()), 0, sizeof (T));
        return p;
    }
} // namespace

NAMModel::NAMModel (const juce::var& json)
    : state (makeZeroed<State>()), modelJson (json.clone())
{
    weights = makeZeroed<Weights>();
    std::memset (headSum, 0, sizeof (headSum));

    loadResult = loadWeights (juce::JSON::toString (json, true, 15));
}

NAMModel::NAMModel (const NAMModel& source, bool)
    // The weights the source holds now: a copy made after a load (a neural node's, when it
    // is prepared) plays the model that was loaded, not the one the source was built with.
    : weights (source.weights),
      restState (source.restState),
      state (makeZeroed<State>()), modelJson (source.modelJson)
{
    std::memset (headSum, 0, sizeof (headSum));
}

NAMModel::~NAMModel() = default;

NeuralNetwork::ModelBase* NAMModel::clone() const
{
    return new NAMModel (*this, true);
}

juce::Result NAMModel::loadWeights (const juce::String& jsonText)
{
    std::unique_ptr<Weights> loaded;

    try
    {
        const auto doc = nlohmann::json::parse (jsonText.toStdString());
        const auto list = doc.at ("weights").get<std::vector<float>>();

        if (list.size() < (size_t) numWeights)
            return juce::Result::fail ("The model's weight list has " + juce::String ((int) list.size())
                                       + " values, the model needs " + juce::String (numWeights));

        loaded = makeZeroed<Weights>();
        size_t cursor = 0;
        Array1::setWeights (loaded->array1, list, cursor);
        Array2::setWeights (loaded->array2, list, cursor);
        loaded->outputScale = list[cursor];
    }
    catch (const nlohmann::json::exception& e)
    {
        return juce::Result::fail (e.what());
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("The model is too large");
    }
    catch (const std::exception& e)
    {
        return juce::Result::fail (e.what());
    }

    // The state at rest for these weights: the histories after a run of silence.
    weights = std::move (loaded);
    Array1::clear (state->array1);
    Array2::clear (state->array2);

    for (int i = 0; i < numWarmUpSamples; ++i)
        forward (0.0f);

    restState = std::make_shared<const State> (*state);

    Array1::clear (state->array1);
    Array2::clear (state->array2);
    return juce::Result::ok();
}

void NAMModel::reset() noexcept
{
    if (restState != nullptr)
    {
        std::memcpy (static_cast<void*> (state.get()), restState.get(), sizeof (State));
    }
    else
    {
        Array1::clear (state->array1);
        Array2::clear (state->array2);
    }
}

float NAMModel::forward (float x) noexcept
{
    alignas (16) float input[4] = { x, 0.0f, 0.0f, 0.0f };
    alignas (16) float last1[16], last2[8], head1[8], head2[4];

    std::memset (headSum, 0, sizeof (headSum));
    Array1::forward (weights->array1, state->array1, input, x, headSum, last1, head1);

    // The second array's layers add into the head outputs of the first.
    Array2::forward (weights->array2, state->array2, last1, x, head1, last2, head2);
    return head2[0];
}

void NAMModel::process (const float* input, float* output) noexcept
{
    const auto x = *input;
    *output = forward (x) * weights->outputScale;
}

} // namespace kobu
