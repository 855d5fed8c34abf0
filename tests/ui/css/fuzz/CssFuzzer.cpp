// The fuzz target of CSS text.
//
// runCssInput() treats the bytes as CSS text: it parses it, builds the style sheets, installs
// them in a CSS root, looks up the sheets of a small component tree made from the text's own
// selectors (with its text as "style" and "inline-style", and an invisible wrapper), and
// evaluates every value of every sheet it gets in every state it names, also while a
// transition of it runs; it colours the text with the CSS tokeniser too. The test run calls it
// over a corpus of damaged texts (CssFuzzTests.cpp); compiled with KOBU_CSS_FUZZER, this file
// also provides the entry point of a libFuzzer binary.

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/LanguageManager.h"
#include "ui/css/Parser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kobu::fuzz
{

namespace CssFuzzing
{
    using namespace kobu::simple_css;

    /** The bytes as a text: valid UTF-8 as it is, anything else byte by byte as Latin-1. */
    juce::String toText (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);

        if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
            return juce::String::fromUTF8 (chars, (int) size);

        std::string utf8;
        utf8.reserve (size * 2);

        for (std::size_t i = 0; i < size; ++i)
        {
            const auto b = data[i];

            if (b < 0x80)
            {
                utf8.push_back ((char) b);
            }
            else
            {
                utf8.push_back ((char) (0xc0 | (b >> 6)));
                utf8.push_back ((char) (0x80 | (b & 0x3f)));
            }
        }

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    struct Root : public juce::Component,
                  public CSSRootComponent
    {
        Root() { setSize (300, 200); }
    };

    /** Every getter of a sheet for one state (for the first properties of a long list). */
    void evaluate (StyleSheet& sheet, PseudoState state, juce::Rectangle<float> area)
    {
        int count = 0;

        for (const auto& p : sheet.properties[(size_t) state.element])
        {
            if (++count > 64)
                break;

            const PropertyKey key (p.name, state);
            sheet.getPropertyValueString (key);
            sheet.getPixelValue (area, key, 0.0f);
            sheet.getKeywordIndex (key, -1);
            sheet.getColourOrGradient (area, key, juce::Colours::black);

            for (const auto& [mask, value] : p.values)
                if (value.transition.timingFunction)
                    for (auto t : { 0.0, 0.3, 0.5, 1.0, 1.5 })
                        value.transition.timingFunction (t);
        }

        sheet.getFont (state, area);
        sheet.getText ("Text", state);
        sheet.getJustification (state, juce::Justification::horizontallyCentred);
        sheet.getOpacity (state.stateFlag);
    }

    void evaluateAll (StyleSheet& sheet, Animator& animator, juce::Component* target, juce::Rectangle<float> area)
    {
        for (int e = 0; e < numPseudoElementTypes; ++e)
        {
            juce::Array<int> masks { 0 };

            for (const auto& p : sheet.properties[(size_t) e])
                for (const auto& [mask, value] : p.values)
                    if (masks.size() < 16)
                        masks.addIfNotAlreadyThere (mask);

            for (auto mask : masks)
                evaluate (sheet, PseudoState (mask, (PseudoElementType) e), area);
        }

        // A transition of the first property of each list towards each of its states, first
        // plain, then from a snapshot.
        const auto previous = animator.currentTarget;
        animator.currentTarget = { target };

        for (int e = 0; e < numPseudoElementTypes; ++e)
        {
            const auto& list = sheet.properties[(size_t) e];

            if (list.empty())
                continue;

            int count = 0;

            for (const auto& [mask, value] : list.front().values)
            {
                if (++count > 8)
                    break;

                auto* item = animator.items.add (new Animator::Item());
                item->target = { target };
                item->css = &sheet;
                item->transition = value.transition;
                item->startKey = { list.front().name, PseudoState (0, (PseudoElementType) e) };
                item->endKey = { list.front().name, PseudoState (mask ^ 0x8, (PseudoElementType) e) };
                item->progress = 0.5;

                evaluate (sheet, item->endKey.state, area);
                item->intermediateValue = value.valueAsString + "~" + list.front().name + "~0.25";
                evaluate (sheet, item->endKey.state, area);
                animator.items.clear();
            }
        }

        animator.currentTarget = previous;
    }

    /** Components that the text's own selectors match, nested so that ancestor parts match too. */
    void addComponents (Root& root, juce::OwnedArray<juce::Component>& owned, const juce::String& text)
    {
        juce::Component* parent = &root;
        int count = 0;

        auto add = [&] (juce::Component* c)
        {
            owned.add (c);
            parent->addAndMakeVisible (c);
            parent = c;
        };

        // An invisible wrapper at the top: its first child's parent leads back to it.
        auto* wrapper = new juce::Component();
        wrapper->getProperties().set (ComponentPropertyIds::invisibleParent, true);
        add (wrapper);

        for (auto* sheet : root.css.list)
        {
            for (auto* cs : sheet->selectors)
            {
                if (++count > 12)
                    return;

                auto* c = new juce::Component();
                juce::StringArray texts;

                for (const auto& item : cs->thisSelectors)
                {
                    if (item.selector.type == SelectorType::Type)
                        c->getProperties().set (ComponentPropertyIds::customType, item.selector.name);
                    else
                        texts.add (item.selector.toString());
                }

                setComponentSelectors (c, texts);
                c->setName (text.substring (0, 16));

                if (count % 3 == 1)
                    c->getProperties().set (ComponentPropertyIds::style, text.substring (0, 256));

                if (count % 3 == 2)
                    c->getProperties().set (ComponentPropertyIds::inlineStyle, text.substring (0, 256));

                add (c);
            }
        }
    }

    void runText (const juce::String& text)
    {
        Parser parser (text);
        parser.parse();

        Root root;
        root.animator.stopTimer();
        root.setStyleSheets (parser.createStyleSheets());

        juce::OwnedArray<juce::Component> components;
        addComponents (root, components, text);

        const juce::Rectangle<float> area (0.0f, 0.0f, 120.0f, 40.0f);

        for (auto* c : components)
            if (auto sheet = root.css.getForComponent (c))
                evaluateAll (*sheet, root.animator, c, area);

        if (auto sheet = root.css.getForComponent (&root))
            evaluateAll (*sheet, root.animator, &root, area);

        for (auto* sheet : root.css.list)
            evaluateAll (*sheet, root.animator, &root, area);

        root.css.getForComponentAndSelector (nullptr, Selector (SelectorType::Class, "popup-item"));
        root.css.getSheetForSelector (Selector (SelectorType::Type, "div"));

        // The syntax colouring of the same text; every token moves on.
        juce::CodeDocument document;
        document.replaceAllContent (text);
        LanguageManager::Tokeniser tokeniser;
        juce::CodeDocument::Iterator source (document);

        while (! source.isEOF())
        {
            const auto before = source.getPosition();
            tokeniser.readNextToken (source);

            if (source.getPosition() == before)
                source.skip();
        }

        // Components go before the root, as a window's children would.
        root.css.clearCache();
        components.clear();
    }
} // namespace CssFuzzing

/** Runs one input; always returns 0 (a crash, a hang or a sanitizer report is the failure). */
int runCssInput (const std::uint8_t* data, std::size_t size)
{
    size = juce::jmin (size, (std::size_t) 65536);
    CssFuzzing::runText (CssFuzzing::toText (data, size));
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_CSS_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Components and timers need JUCE's message manager. It is never shut down: at exit JUCE's
    // own statics may already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runCssInput (data, size);
}
#endif
