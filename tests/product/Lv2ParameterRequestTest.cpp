// An LV2 host asks the plug-in for its parameters' values as jalv asks: a patch:Get without a
// property on the control input when it starts the plug-in (or after it restored a project),
// or one with a property for that parameter. The plug-in answers in the output of the
// same block with a patch:Set of each value asked for, the value it holds: a new instance its
// defaults (the values the bundle's Turtle lists), a restored one the values of the state.
// Before, it answered nothing, and the hosts showed every parameter at 0.

#include "Lv2DirectHost.h"
#include "PluginHostTestHelpers.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace quillmere::test
{

namespace lv2ParameterRequest
{
    const std::string prefix = QUILLMERE_LV2_URI ":";

    /** The parameters that the bundle describes, by URI, with the defaults its Turtle gives. */
    std::map<std::string, float> readDescribedDefaults()
    {
        std::map<std::string, float> defaults;
        const auto dsp = juce::File (QUILLMERE_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();

        juce::String subject;

        // Each parameter is a block of lines that starts with its name.
        for (auto& line : juce::StringArray::fromLines (dsp))
        {
            if (line.startsWith ("plug:"))
                subject = line.fromFirstOccurrenceOf ("plug:", false, false).trim();
            else if (line.trim().isEmpty())
                subject.clear();
            else if (subject.isNotEmpty() && line.trim().startsWith ("lv2:default "))
                defaults[prefix + subject.toStdString()] = line.fromFirstOccurrenceOf ("lv2:default ", false, false)
                                                               .upToFirstOccurrenceOf (" ", false, false).getFloatValue();
        }

        return defaults;
    }

    /** A value of a slot's network in a saved state, and the host parameter that shows it: the
        first knob of a network whose first parameter goes from 0 to 1 reads that value.
    */
    struct SlotValue
    {
        const char* slot;
        const char* networkParameter;
        const char* hostParameter;
        float value;
    };

    /** The state with some of its slots' network values changed. */
    Lv2DirectHost::State withSlotValues (Lv2DirectHost& host, const Lv2DirectHost::State& state, const std::vector<SlotValue>& values)
    {
        auto changed = state;
        auto& property = changed.properties[host.map (prefix + "StateString")];
        const juce::String text (property.bytes.data(), strnlen (property.bytes.data(), property.bytes.size()));

        juce::MemoryBlock payload;
        EXPECT_TRUE (payload.fromBase64Encoding (text));
        auto tree = juce::ValueTree::readFromData (payload.getData(), payload.getSize());

        for (auto& v : values)
        {
            auto slot = tree.getChildWithName ("Modules").getChildWithProperty ("ID", juce::String (v.slot));
            EXPECT_TRUE (slot.hasProperty (v.networkParameter)) << v.slot << " " << v.networkParameter;
            slot.setProperty (v.networkParameter, v.value, nullptr);
        }

        juce::MemoryOutputStream bytes;
        tree.writeToStream (bytes);
        const auto encoded = bytes.getMemoryBlock().toBase64Encoding();
        property.bytes.assign (encoded.toRawUTF8(), encoded.toRawUTF8() + encoded.getNumBytesAsUTF8() + 1);
        return changed;
    }

    struct RequestCase
    {
        const char* name;

        /** The property asked for; all of them when empty. */
        const char* property;

        /** The values of the state that the host restores first; no restore when empty. */
        std::vector<SlotValue> restoredValues;
    };

    void PrintTo (const RequestCase& c, std::ostream* os)
    {
        *os << c.name;
    }
} // namespace lv2ParameterRequest

class Lv2ParameterRequest : public ::testing::TestWithParam<lv2ParameterRequest::RequestCase>
{
};

TEST_P (Lv2ParameterRequest, HostThatAsksGetsTheValuesThePluginHolds)
{
    using namespace lv2ParameterRequest;
    const auto& c = GetParam();

    auto expected = readDescribedDefaults();
    ASSERT_EQ (expected.size(), 56u) << "the bundle describes the 56 parameters with their defaults";

    const juce::File bundle (QUILLMERE_LV2_BUNDLE);
    Lv2DirectHost host (bundle, QUILLMERE_LV2_URI);
    ASSERT_TRUE (host.isValid());
    host.run();

    if (! c.restoredValues.empty())
    {
        // A state of another instance, as a project holds it, with other knob positions.
        Lv2DirectHost saving (bundle, QUILLMERE_LV2_URI);
        ASSERT_TRUE (saving.isValid());
        saving.run();
        const auto saved = saving.save();
        ASSERT_TRUE (saved.has_value());

        ASSERT_TRUE (host.restore (withSlotValues (host, *saved, c.restoredValues)));

        for (auto& v : c.restoredValues)
            expected[prefix + v.hostParameter] = v.value;

        // The host plays on (the plug-in reports what the restore changed with this block)
        // and asks once it shows the parameters.
        host.run();
    }

    host.askForValues (c.property != nullptr ? std::optional<std::string> (prefix + c.property) : std::nullopt);
    const auto answer = host.run();

    if (c.property != nullptr)
        expected = { { prefix + c.property, expected[prefix + c.property] } };

    const auto values = answer.getValues();
    std::string missing, wrong;

    for (auto& [property, value] : expected)
    {
        const auto it = values.find (property);

        if (it == values.end())
            missing += " " + property.substr (prefix.size());
        else if (std::abs (it->second - value) > 1.0e-4f)
            wrong += " " + property.substr (prefix.size()) + " " + std::to_string (it->second) + " (holds " + std::to_string (value) + ")";
    }

    EXPECT_EQ (missing, "") << "values asked for and not sent";
    EXPECT_EQ (wrong, "") << "values sent that the plug-in does not hold";

}

namespace lv2ParameterRequest
{
    const std::vector<SlotValue> restored { { "Effect Slot 1", "ShiftAmount", "Effect1Param1", 0.25f },
                                            { "Effect Slot 2", "Width", "Effect2Param1", 0.4f } };
} // namespace lv2ParameterRequest

INSTANTIATE_TEST_SUITE_P (
    Requests, Lv2ParameterRequest,
    ::testing::Values (lv2ParameterRequest::RequestCase { "EveryValueOfANewInstance", nullptr, {} },
                       lv2ParameterRequest::RequestCase { "OneValueOfANewInstance", "Effect1Param1", {} },
                       lv2ParameterRequest::RequestCase { "EveryValueAfterARestore", nullptr, lv2ParameterRequest::restored },
                       lv2ParameterRequest::RequestCase { "OneValueAfterARestore", "Effect2Param1", lv2ParameterRequest::restored }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace quillmere::test
