/*
 * Checks a VST3 state file from the outside in, so that each step can rely on the one before.
 * check reads the two header words, parses the XML text they announce, then passes the text of the
 * component and controller elements to checkBase64Size, which compares the written size with the
 * characters that follow it. No base64 is decoded here and nothing is kept between calls. The
 * first failure ends the check, and its reason comes back in the Result.
 */
#include "Vst3StateCheck.h"
#include "update/XmlTextValidator.h"

#include <limits>

namespace quillmere::host
{

juce::Result Vst3StateCheck::checkBase64Size (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return juce::Result::fail ("no \".\" after the size");

    // Ten digits at most keep the number within 64 bits, so the conversion below can't overflow.
    // The digits-only test also refuses a sign, as in "-100.".
    const auto digits = text.substring (0, dot);

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return juce::Result::fail ("the size \"" + digits.substring (0, 20) + "\" is not a number of bytes");

    const auto claimed = (juce::uint64) digits.getLargeIntValue();
    // Six bits a character, rounded down to whole bytes: "6.ABCDEFGH" carries 8 * 6 / 8 = 6 bytes
    // and passes, while "7.ABCDEFGH" claims one more than that and fails. "0." passes here.
    const auto carried = ((juce::uint64) (text.length() - dot - 1) * 6) / 8;

    if (claimed > carried || claimed > (juce::uint64) std::numeric_limits<int>::max())
        return juce::Result::fail ("the size " + digits + " is larger than the " + juce::String (carried)
                                   + " bytes that its text holds");

    return juce::Result::ok();
}

juce::Result Vst3StateCheck::check (const juce::MemoryBlock& state)
{
    // AudioProcessor::copyXmlToBinary: the magic number, the text's size, the text and a zero.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    const auto size = state.getSize();

    if (size == 0)
        return juce::Result::fail ("The file is empty");

    // More than 8 bytes must be present before the words at offsets 0 and 4 are read. This also
    // keeps the unsigned size - 8 below from wrapping round.
    if (size <= 8 || juce::ByteOrder::littleEndianInt (state.getData()) != magicXmlNumber)
        return juce::Result::fail ("Not a VST3 state: it does not start with JUCE's state header");

    const auto textSize = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (state.getData(), 4));

    // Bytes after the text are allowed, such as the closing zero: a file of 20 bytes may announce
    // 1 to 12 bytes of text.
    if (textSize == 0 || textSize > size - 8)
        return juce::Result::fail ("Not a readable VST3 state: its header gives " + juce::String (textSize)
                                   + " bytes of text, and " + juce::String ((juce::int64) size - 8) + " follow it");

    juce::Result parsed = juce::Result::ok();
    const auto xml = kobu::XmlTextValidator::parseSafely (juce::addBytesToPointer (state.getData(), 8), textSize, &parsed);

    if (xml == nullptr)
        return juce::Result::fail ("Not a readable VST3 state: " + parsed.getErrorMessage());

    if (! xml->hasTagName ("VST3PluginState"))
        return juce::Result::fail ("Not a VST3 state: its XML is a <" + xml->getTagName() + ">, not a <VST3PluginState>");

    // JUCE's hosting reads the first element of each name.
    for (const auto* name : { "IComponent", "IEditController" })
    {
        // An element that is absent passes this loop, so a state without a controller is accepted.
        // The component is required further down.
        if (const auto* element = xml->getChildByName (name))
        {
            const auto result = checkBase64Size (element->getAllSubText());

            if (result.failed())
                return juce::Result::fail ("Not a readable VST3 state: the data of its <" + juce::String (name)
                                           + "> is damaged: " + result.getErrorMessage());
        }
    }

    // The component's bytes are the plug-in's values; without them the state restores nothing.
    const auto* component = xml->getChildByName ("IComponent");

    // The loop has already checked this element's size, so the text before the "." is plain digits
    // here. A size of 0 counts as no values.
    if (component == nullptr || component->getAllSubText().upToFirstOccurrenceOf (".", false, false).getLargeIntValue() == 0)
        return juce::Result::fail ("it holds no values: no bytes of the plug-in's component (<IComponent>)");

    return juce::Result::ok();
}

} // namespace quillmere::host
