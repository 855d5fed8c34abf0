// The fuzz target of stored interface descriptions and component values.
//
// runContentTreeInput() treats the first byte as the form and the rest as the stored data:
//   0  a "ContentProperties" description as XML, from which a content makes its components;
//   1  the same in JUCE's binary value-tree form (checked as the state loaders check it);
//   2  a "Content" tree of component values as XML, restored into a content made from a
//      fixed description.
// Every input must end without a crash or a sanitizer report, and a description must make the
// same components when it is walked again (the walk moves nodes between parents, but never
// makes or loses one). The test run calls it over a corpus of damaged inputs
// (ContentTreeFuzzTest.cpp); compiled with KOBU_CONTENT_TREE_FUZZER, this file also provides
// the entry point of a libFuzzer binary.

#include "resources/pools/PoolHelpers.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "update/ValueTreeStreamValidator.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace
{
    /** A script processor without a module tree. */
    class ContentTreeProcessor : public JavascriptProcessor,
                                 public ProcessorWithScriptingContent
    {
    public:
        ContentTreeProcessor()
            : JavascriptProcessor (nullptr), ProcessorWithScriptingContent (nullptr)
        {
            addCallback ("onInit");
            addCallback ("onControl", "number value");
            createContent();
        }

        int getOnControlCallbackIndex() const override { return 1; }
    };

    const char* fixedDescription =
        "<ContentProperties DeviceType=\"Desktop\"><Component type=\"ScriptSlider\" id=\"Knob\" mode=\"Frequency\"/>"
        "<Component type=\"ScriptButton\" id=\"Button\"><Component type=\"ScriptSlider\" id=\"Inner\" style=\"Range\"/>"
        "</Component><Component type=\"ScriptSlider\" id=\"Follower\" linkedTo=\"Knob\"/></ContentProperties>";

    juce::StringArray namesOf (const ScriptingApi::Content& content)
    {
        juce::StringArray names;

        for (auto* c : content.getComponentsSnapshot())
            names.add (c->getName().toString());

        // The order may change: a walk moves the nodes that name another parent.
        names.sort (false);
        return names;
    }

    int runDescription (const juce::ValueTree& description)
    {
        if (! description.isValid())
            return 0;

        ContentTreeProcessor p;
        auto* content = p.getScriptingContent();
        auto tree = description.createCopy();
        JavascriptProcessor::sanitiseNumericProperties (tree);
        content->setPropertyTree (tree);

        content->rebuildComponentsFromPropertyTree();
        const auto names = namesOf (*content);

        // The values and the state of every component can be written.
        const auto values = content->exportAsValueTree();

        for (auto* c : content->getComponentsSnapshot())
        {
            juce::ignoreUnused (c->exportAsValueTree(), c->getAllPropertyNames(), c->getChildComponents(),
                                c->getGlobalPositionX(), c->getValueNormalized());
            c->setPropertiesFromObject (juce::var());
        }

        content->restoreFromValueTree (values);

        // Walked again, the description makes the same components.
        content->rebuildComponentsFromPropertyTree();
        return namesOf (*content) == names ? 0 : 1;
    }

    int runValues (const juce::ValueTree& values)
    {
        ContentTreeProcessor p;
        auto* content = p.getScriptingContent();
        content->setPropertyTree (juce::ValueTree::fromXml (fixedDescription));
        content->rebuildComponentsFromPropertyTree();

        content->restoreFromValueTree (values);
        content->restoreControlValuesFromTree (values);

        for (auto* c : content->getComponentsSnapshot())
            juce::ignoreUnused (c->exportAsValueTree(), c->getValueAsString());

        return content->getNumComponents() == 4 ? 0 : 1;
    }
} // namespace

int runContentTreeInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto form = data[0] % 3;

    if (form == 1)
        return runDescription (ValueTreeStreamValidator::readSafely (data + 1, size - 1));

    auto xml = PoolHelpers::parseXmlStrictly (data + 1, size - 1);

    if (xml == nullptr)
        return 0;

    const auto tree = juce::ValueTree::fromXml (*xml);
    return form == 0 ? runDescription (tree) : runValues (tree);
}

} // namespace kobu::fuzz

#if KOBU_CONTENT_TREE_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runContentTreeInput (data, size);
    return 0;
}
#endif
