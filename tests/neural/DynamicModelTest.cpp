// The layer-description model: PyTorch's printed structure as a description, the checks
// before a model is built, and the weights of a state dictionary.

#include "neural/DynamicModel.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    // Goes through LayerInfo::toJSON, so the expected records have the same members in the same
    // order as the ones the class writes.
    juce::var entry (const char* type, const char* name, int inputs, int outputs, bool isActivation = false)
    {
        DynamicModel::LayerInfo info;
        info.type = juce::Identifier (type);
        info.name = name;
        info.inputs = inputs;
        info.outputs = outputs;
        info.isActivation = isActivation;
        return info.toJSON();
    }

    juce::var list (std::initializer_list<juce::var> entries)
    {
        return juce::var (juce::Array<juce::var> (entries));
    }

    /** count Linear layers of size x size. */
    juce::var manyLayers (int count, int size)
    {
        juce::Array<juce::var> entries;

        for (int i = 0; i < count; ++i)
            entries.add (entry ("Linear", "l", size, size));

        return juce::var (entries);
    }

    // For descriptions that must be accepted. The check is an EXPECT because an ASSERT cannot
    // stand in a function that returns a value, so a null model can still reach the caller.
    std::unique_ptr<DynamicModel> make (const juce::var& description)
    {
        auto r = juce::Result::ok();
        auto m = DynamicModel::create (description, r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return m;
    }
} // namespace

TEST (DynamicModel, PrintedStructureGivesChainedRecords)
{
    // One layer line ends in "\r\n" and the others in "\n", so both line ends have to be read. The
    // "Sequential(" line and the closing bracket give no record, which leaves three.
    const auto text = juce::String ("Sequential(\n"
                                    "  (0): Linear(in_features=1, out_features=8, bias=True)\r\n"
                                    "  (1): Tanh()\n"
                                    "  (2): Linear(in_features=8, out_features=1, bias=True)\n"
                                    ")\n");

    const auto plain = DynamicModel::createModelJSONFromText (text);
    ASSERT_EQ (plain.size(), 3);
    // Records are compared as JSON text because two juce::var objects are equal only if they hold
    // the same object, not if their members match.
    EXPECT_EQ (juce::JSON::toString (plain[0], true), juce::JSON::toString (entry ("Linear", "0", 1, 8), true));
    // Tanh prints no sizes. It takes 8 for both from the out_features of the layer before it.
    EXPECT_EQ (juce::JSON::toString (plain[1], true), juce::JSON::toString (entry ("Tanh", "1", 8, 8, true), true));
    EXPECT_EQ (juce::JSON::toString (plain[2], true), juce::JSON::toString (entry ("Linear", "2", 8, 1), true));

    // The first line of text is cut off and written again behind "(model): ", and the added
    // bracket closes Net. The names then carry the path, so "0" becomes "model.0".
    const auto nested = DynamicModel::createModelJSONFromText ("Net(\n  (model): Sequential(\n"
                                                               + text.fromFirstOccurrenceOf ("\n", false, false) + ")\n");
    ASSERT_EQ (nested.size(), 3);
    EXPECT_EQ (nested[0]["name"].toString(), "model.0");
    EXPECT_EQ (nested[2]["name"].toString(), "model.2");

    // Spaces around "=" are not read: the entry becomes an activation of the size before it.
    const auto spaced = DynamicModel::createModelJSONFromText ("(0): Linear(in_features=1, out_features=4)\n"
                                                               "(1): Linear(in_features = 4, out_features = 2)\n");
    EXPECT_TRUE ((bool) spaced[1]["isActivation"]);
    EXPECT_EQ ((int) spaced[1]["outputs"], 4);

    // Bytes that are no UTF-8 (a cut multi-byte sequence) are read one by one.
    const auto cut = DynamicModel::createModelJSONFromText (juce::String::fromUTF8 ("(0): Linear(in_features=1, out_features=2)\n(1): \xe2\x82", 49));
    // The length of 49 bytes covers the 43 of the first line, the 5 of "(1): " and the lead byte
    // alone. The broken second line still has to give a record.
    EXPECT_EQ (cut.size(), 2);

    // A lone ReLU has no layer before it to take a size from, so its inputs are 0 and it is not
    // marked as an activation.
    const auto relu = DynamicModel::createModelJSONFromText ("(0): ReLU()");
    EXPECT_EQ ((int) relu[0]["inputs"], 0);
    EXPECT_FALSE ((bool) relu[0]["isActivation"]);
}

TEST (DynamicModel, DescriptionsThatDoNotFitAreRefused)
{
    // error is only a part of the expected message, and what names the row when a check fails.
    struct Case
    {
        const char* what;
        juce::var description;
        const char* error;
    };

    // Most rows break one rule each. In "chain broken" the first layer gives 4 values and the
    // second takes 3. The 60000 x 60000 layer would need 3.6 billion weights, more than a 32-bit
    // int can count. The last row has layers of an accepted size, but 20 x 512 x 512 makes
    // 5,242,880 weights, so it is the sum that is refused.
    const Case cases[] = {
        { "unknown type", list ({ entry ("Linear", "0", 1, 2), entry ("Dropout", "1", 2, 2, true) }), "Can't create layer with ID Dropout" },
        { "chain broken", list ({ entry ("Linear", "0", 1, 4), entry ("Linear", "1", 3, 1) }), "takes 3 inputs" },
        { "activation resizes", list ({ entry ("Linear", "0", 1, 4), entry ("Tanh", "1", 4, 8, true) }), "as many outputs" },
        { "zero size", list ({ entry ("Linear", "0", 0, 4) }), "out of range" },
        { "claimed huge", list ({ entry ("Linear", "0", 60000, 60000) }), "out of range" },
        { "negative", list ({ entry ("ReLU", "0", -3, -3, true) }), "out of range" },
        { "too many large layers", manyLayers (20, 512), "too large" },
    };

    for (const auto& c : cases)
    {
        // Starts as ok for each row, so an error text found below was set by this call of create.
        auto r = juce::Result::ok();
        EXPECT_EQ (DynamicModel::create (c.description, r), nullptr) << c.what;
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.what << ": " << r.getErrorMessage();
    }

    // No entries: a model of no inputs and outputs whose process touches nothing.
    auto empty = make (juce::var());
    // The description was a void var, not an empty array, and has to be accepted as well. The
    // ASSERT stops the test before the pointer is used.
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getNumInputs(), 0);
    float x = 3.0f;
    empty->process (&x, &x);
    EXPECT_EQ (x, 3.0f);
}

TEST (DynamicModel, LoadedRowsAndBiasGiveTheColumnPlusTheBias)
{
    auto m = make (list ({ entry ("Linear", "0", 2, 3) }));
    ASSERT_EQ (m->getNumInputs(), 2);
    ASSERT_EQ (m->getNumOutputs(), 3);

    // One row for each of the 3 outputs, with one column for each of the 2 inputs. The member
    // "other" belongs to no layer and must not make the load fail.
    const juce::String weights = R"({ "0.weight": [[1, 2], [3, 4], [5, 6]], "0.bias": [0.5, -0.5, 1.5], "other": 1 })";
    ASSERT_TRUE (m->loadWeights (weights).wasOk());
    // The second load has to replace the first. If the values were added up, out[0] would be 3.0
    // and not 1.5.
    ASSERT_TRUE (m->loadWeights (weights).wasOk());

    // The input 1, 0 picks the first column: 1 + 0.5, 3 - 0.5 and 5 + 1.5. Weights filled in
    // column by column would give 1.5, 1.5 and 4.5, so a swapped order shows.
    const float in[2] = { 1.0f, 0.0f };
    // The fourth element lies behind the model's three outputs. Its -9 must survive, which shows
    // that process writes no further.
    float out[4] = { 0.0f, 0.0f, 0.0f, -9.0f };
    m->process (in, out);
    EXPECT_FLOAT_EQ (out[0], 1.5f);
    EXPECT_FLOAT_EQ (out[1], 2.5f);
    EXPECT_FLOAT_EQ (out[2], 6.5f);
    EXPECT_EQ (out[3], -9.0f);

    // A clone carries the weights, and keeps them when the model it came from loads others.
    std::unique_ptr<NeuralNetwork::ModelBase> c (m->clone());
    // Zeros go into the model only. If the clone shared its weights, it would give 0 below and not
    // 6.5.
    ASSERT_TRUE (m->loadWeights (R"({ "0.weight": [[0, 0], [0, 0], [0, 0]], "0.bias": [0, 0, 0] })").wasOk());

    float cout[3] = {};
    c->process (in, cout);
    EXPECT_FLOAT_EQ (cout[2], 6.5f);

    m->process (in, out);
    EXPECT_EQ (out[2], 0.0f);
}

TEST (DynamicModel, BadWeightsGetTheLibraryErrorAndChangeNothing)
{
    // With isActivation false the Tanh still passes create, as its sizes fit. It is loadWeights
    // that refuses it, by its type.
    auto m = make (list ({ entry ("Linear", "0", 2, 3), entry ("Tanh", "1", 3, 3, false) }));
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->loadWeights (R"({ "0.weight": [[1, 2], [3, 4], [5, 6]], "0.bias": [0, 0, 0] })").getErrorMessage(),
               "Unknown type Tanh");

    auto d = make (list ({ entry ("Linear", "a", 2, 2) }));

    struct Case
    {
        const char* text;
        const char* error;
    };

    // The first three rows expect the number of a JSON library error: 403 for a missing member,
    // 302 for an element of the wrong type and 304 for a root that is an array. A missing row and
    // a row that is too short give the same message about the shape.
    const Case cases[] = {
        { R"({ "a.weight": [[1, 2], [3, 4]] })", "403" },
        { R"({ "a.weight": [[1, "x"], [3, 4]], "a.bias": [0, 0] })", "302" },
        { R"([1, 2])", "304" },
        { R"({ "a.weight": [[1, 2]], "a.bias": [0, 0] })", "needs 2 rows" },
        { R"({ "a.weight": [[1, 2], [3]], "a.bias": [0, 0] })", "needs 2 rows" },
        { R"({ "a.weight": [[1, 2], [3, 4]], "a.bias": [0] })", "a.bias" },
        { R"({ "a.weight": )", "parse" },
    };

    const float in[2] = { 1.0f, 1.0f };

    // All rows use the same model, which never gets a valid list, so a value left behind by one
    // failed load would also show in the rows after it.
    for (const auto& c : cases)
    {
        const auto r = d->loadWeights (c.text);
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.text << ": " << r.getErrorMessage();

        // The 5.0 shows that process writes the output. The weights must still be zero: had the
        // row [1, 2] been kept from a failed load, out[0] would be 3.
        float out[2] = { 5.0f, 5.0f };
        d->process (in, out);
        EXPECT_EQ (out[0], 0.0f) << c.text;
    }
}

} // namespace kobu
