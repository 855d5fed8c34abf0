/*
 * Turns untrusted bytes into a "Network" tree, or into a one-line error. Data flows from
 * readFile() to readData(), which picks readXml() or readBinary() by the first bytes; both parse
 * through a validator and end in validate(). That checks the root itself and then walks the
 * children with one Checker, whose counters span the whole walk. The reading functions clear their
 * result first and set it only after validation, so a failed read leaves an invalid tree.
 */
#include "nodegraph/network/NetworkFile.h"
#include "update/ClassicNumberText.h"
#include "update/ValueTreeXmlValidator.h"

#include "complexdata/ComplexDataBase64.h"
#include "update/ValueTreeStreamValidator.h"
#include "update/XmlTextValidator.h"

#include <cmath>
#include <cstdlib>

namespace vantra
{

namespace NetworkFileHelpers
{
    // Messages can quote text from the data, so line breaks become spaces to keep the error on one
    // line.
    juce::Result fail (const juce::String& text)
    {
        return juce::Result::fail (text.replaceCharacters ("\r\n", "  "));
    }

    /** A number that is the whole (trimmed) text, or of a numeric value. */
    bool readNumber (const juce::var& v, double& result)
    {
        // A bool counts as a number too: true reads as 1.
        if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        {
            result = (double) v;
            return true;
        }

        if (! v.isString())
            return false;

        const auto t = v.toString().trim();

        // Longer texts are refused before parsing; the limit applies after trimming.
        if (t.isEmpty() || t.length() > 64)
            return false;

        return kobu::ClassicNumberText::parseWhole (t.toRawUTF8(), result);
    }

    // Climbs from the tree to the nearest enclosing "Node", which may be the tree itself, so an
    // error in a nested property still names its node. A tree outside any node is described as the
    // network.
    juce::String describe (const juce::ValueTree& t)
    {
        auto node = t;

        while (node.isValid() && ! node.hasType ("Node"))
            node = node.getParent();

        if (node.isValid())
            return "node `" + node["ID"].toString() + "`";

        return "the network";
    }

    // The member counters add up over the whole network, while depth and nodeDepth are passed by
    // value and so belong to one branch: siblings don't deepen each other.
    struct Checker
    {
        juce::Result check (const juce::ValueTree& tree, int depth, int nodeDepth)
        {
            // Counted before comparing, so exactly maxTrees trees pass and the next one fails,
            // which ends the walk.
            if (++numTrees > NetworkFile::maxTrees)
                return fail ("more than " + juce::String (NetworkFile::maxTrees) + " trees in the network");

            // Checked before descending, this also bounds the recursion of check() itself.
            if (depth > NetworkFile::maxTreeDepth)
                return fail ("the network nests deeper than " + juce::String (NetworkFile::maxTreeDepth) + " levels");

            if (tree.hasType ("Node"))
            {
                if (++numNodes > NetworkFile::maxNodes)
                    return fail ("more than " + juce::String (NetworkFile::maxNodes) + " nodes in the network");

                // The root node gets depth 1, so the 32nd nested level passes and the 33rd fails.
                // Trees that aren't nodes pass the depth on unchanged.
                if (++nodeDepth > NetworkFile::maxNodeDepth)
                    return fail ("nodes nest deeper than " + juce::String (NetworkFile::maxNodeDepth) + " levels");

                if (tree["FactoryPath"].toString().isEmpty())
                    return fail (describe (tree) + " has no FactoryPath");
            }

            // A tree's own values are checked before its children, so the first error reported is
            // the outermost on its branch.
            if (auto r = checkProperties (tree); r.failed())
                return r;

            for (const auto& child : tree)
                if (auto r = check (child, depth + 1, nodeDepth); r.failed())
                    return r;

            return juce::Result::ok();
        }

        static juce::Result checkCount (const juce::ValueTree& tree, const juce::String& name, const juce::var& v, int minimum, int maximum)
        {
            double d = 0.0;

            // The order matters: d is meaningful only once readNumber() succeeds, and infinities
            // and NaN are refused before the whole-number test. 4.0 passes, 2.5 fails because its
            // floor is 2. The message quotes at most 32 characters of the value.
            if (! readNumber (v, d) || ! std::isfinite (d) || d != std::floor (d) || d < minimum || d > maximum)
                return fail (describe (tree) + ": " + name + " is `" + v.toString().substring (0, 32) + "` (a whole number from "
                             + juce::String (minimum) + " to " + juce::String (maximum) + ")");

            return juce::Result::ok();
        }

        static bool isChannelName (const juce::String& name)
        {
            return name.containsIgnoreCase ("channel");
        }

        static juce::Result checkNamedNumber (const juce::ValueTree& tree, const juce::String& name, const juce::var& v)
        {
            double d = 0.0;

            // A value that isn't a number can't be a count here and passes, unlike in
            // checkCount(), where it is an error.
            if (! readNumber (v, d))
                return juce::Result::ok();

            // Tested before the "Num" prefix, so "NumChannels" gets the channel limit of 16 and
            // not the general 1024.
            if (isChannelName (name))
                return checkCount (tree, name, v, 0, NetworkFile::maxChannels);

            if (name.startsWith ("Num"))
                return checkCount (tree, name, v, 0, NetworkFile::maxCount);

            return juce::Result::ok();
        }

        static juce::Result checkProperties (const juce::ValueTree& tree)
        {
            if (tree.hasType ("Parameter"))
            {
                for (const char* id : { "MinValue", "MaxValue", "StepSize", "SkewFactor", "Value", "DefaultValue" })
                {
                    // Absent values are allowed; only those present must be finite numbers.
                    if (! tree.hasProperty (id))
                        continue;

                    double d = 0.0;

                    if (! readNumber (tree[id], d) || ! std::isfinite (d))
                        return fail (describe (tree) + ": parameter `" + tree["ID"].toString() + "` has " + id + " `"
                                     + tree[id].toString().substring (0, 32) + "` (a finite number)");

                    // The value is known to be finite here, so this refuses just zero and negative
                    // skews. A StepSize of 0 passes the test below.
                    if (juce::String (id) == "SkewFactor" && ! (d > 0.0))
                        return fail (describe (tree) + ": parameter `" + tree["ID"].toString() + "` has a SkewFactor of "
                                     + juce::String (d) + " (above 0)");

                    if (juce::String (id) == "StepSize" && d < 0.0)
                        return fail (describe (tree) + ": parameter `" + tree["ID"].toString() + "` has a negative StepSize");
                }

                return juce::Result::ok();
            }

            // A "Property" tree carries its name in "ID", so the name rules apply to that text:
            // "NumFilters" with a value of 2000 fails, as it exceeds 1024.
            if (tree.hasType ("Property"))
                return checkNamedNumber (tree, tree["ID"].toString(), tree["Value"]);

            if (tree.hasType ("Node"))
            {
                // A node's own attributes follow the same name rules as its "Property" trees.
                for (int i = 0; i < tree.getNumProperties(); ++i)
                {
                    const auto name = tree.getPropertyName (i).toString();

                    if (auto r = checkNamedNumber (tree, name, tree[tree.getPropertyName (i)]); r.failed())
                        return r;
                }

                return juce::Result::ok();
            }

            const auto type = tree.getType().toString();

            // Trees of other types have no values checked here, though they still count towards
            // the limits and their children are visited.
            if (type == "Table" || type == "SliderPack" || type == "AudioFile" || type == "Filter" || type == "DisplayBuffer")
            {
                // -1 is accepted as well as real indices, so code that reads "Index" must expect a
                // negative number.
                if (tree.hasProperty ("Index"))
                    if (auto r = checkCount (tree, type + " Index", tree["Index"], -1, NetworkFile::maxCount); r.failed())
                        return r;

                if ((type == "Table" || type == "SliderPack") && tree.hasProperty ("EmbeddedData"))
                {
                    const auto text = tree["EmbeddedData"].toString();
                    juce::MemoryBlock block;

                    // Empty text and "-1" skip the decoder. The decoded block is discarded: the
                    // decoding serves only as a test, and the tree keeps its text.
                    if (text.isNotEmpty() && text != "-1" && ! kobu::ComplexDataBase64::decode (text, block))
                        return fail (describe (tree) + ": the EmbeddedData of a " + type + " is damaged (a Base64 text \"<size>.<data>\" whose data holds its size)");
                }

                for (int i = 0; i < tree.getNumProperties(); ++i)
                    if (auto r = checkNamedNumber (tree, tree.getPropertyName (i).toString(), tree[tree.getPropertyName (i)]); r.failed())
                        return r;
            }

            return juce::Result::ok();
        }

        int numTrees = 0;
        int numNodes = 0;
    };

} // namespace NetworkFileHelpers

//==============================================================================
juce::Result NetworkFile::readFile (const juce::File& file, juce::ValueTree& result)
{
    result = {};
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        return NetworkFileHelpers::fail ("can't read the network file '" + name + "' (no such file)");

    // Checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > maxFileSize)
        return NetworkFileHelpers::fail ("the network file '" + name + "' is larger than " + juce::String (maxFileSize / (1024 * 1024)) + " MB");

    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return NetworkFileHelpers::fail ("can't read the network file '" + name + "'");

    // readData() knows no file name, so its message is wrapped here with the path.
    if (auto r = readData (block.getData(), block.getSize(), result); r.failed())
        return NetworkFileHelpers::fail ("the network file '" + name + "' is damaged: " + r.getErrorMessage());

    return juce::Result::ok();
}

bool NetworkFile::isXmlData (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);

    if (bytes == nullptr)
        return false;

    // A byte order mark decides for XML by itself, whatever follows it.
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return true;

    size_t first = 0;

    // Blank bytes may precede the first "<". Data made of blanks alone runs to the end and is not
    // XML.
    while (first < numBytes && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) bytes[first]))
        ++first;

    return first < numBytes && bytes[first] == '<';
}

juce::Result NetworkFile::readData (const void* data, size_t numBytes, juce::ValueTree& result)
{
    result = {};

    if (data == nullptr || numBytes == 0)
        return NetworkFileHelpers::fail ("it is empty");

    // Repeated for callers that don't come through readFile(). It also keeps the length within an
    // int for the casts below.
    if (numBytes > (size_t) maxFileSize)
        return NetworkFileHelpers::fail ("it is larger than " + juce::String (maxFileSize / (1024 * 1024)) + " MB");

    const auto* bytes = static_cast<const char*> (data);

    if (isXmlData (data, numBytes))
    {
        // Skip a UTF-8 byte order mark before an XML text.
        const bool hasBom = numBytes >= 3 && (uint8_t) bytes[0] == 0xef && (uint8_t) bytes[1] == 0xbb && (uint8_t) bytes[2] == 0xbf;
        const auto* textStart = hasBom ? bytes + 3 : bytes;
        const auto textLength = hasBom ? numBytes - 3 : numBytes;

        // Tested on the raw bytes, before a String is made from them.
        if (! juce::CharPointer_UTF8::isValidString (textStart, (int) textLength))
            return NetworkFileHelpers::fail ("it is not valid UTF-8 text");

        return readXml (juce::String::fromUTF8 (textStart, (int) textLength), result);
    }

    return readBinary (data, numBytes, result);
}

juce::Result NetworkFile::readXml (const juce::String& text, juce::ValueTree& result)
{
    result = {};

    juce::Result parsed = juce::Result::ok();
    // The parser gets the same nesting limit that the Checker applies to the finished tree, and
    // the reason for a failure comes back through parsed.
    auto xml = kobu::XmlTextValidator::parseSafely (text, &parsed, maxTreeDepth);

    if (xml == nullptr)
        return NetworkFileHelpers::fail (parsed.getErrorMessage());

    // The parser stops after the document element: anything but blanks and comments after
    // it means the text was not one document.
    const auto closing = "</" + xml->getTagName() + ">";
    // The last closing tag marks the end: for "</Network> abc" the rest is "abc", which is
    // refused. A self-closing root has no such tag, so end is -1 and the text must finish with
    // "/>"; validate() then rejects it for lacking a root node.
    const int end = text.lastIndexOf (closing);
    const auto rest = end >= 0 ? text.substring (end + closing.length()).trim() : juce::String();

    if (end < 0 && ! text.trim().endsWith ("/>"))
        return NetworkFileHelpers::fail ("the XML document is cut off (no closing tag)");

    if (rest.isNotEmpty() && ! (rest.startsWith ("<!--") && rest.endsWith ("-->")))
        return NetworkFileHelpers::fail ("there is text after the XML document");

    auto tree = kobu::ValueTreeXmlValidator::readSafely (*xml);

    if (auto r = validate (tree); r.failed())
        return r;

    // Assigned only now, so the caller never receives a tree that failed validation.
    result = tree;
    return juce::Result::ok();
}

juce::Result NetworkFile::readBinary (const void* data, size_t numBytes, juce::ValueTree& result)
{
    result = {};

    auto tree = kobu::ValueTreeStreamValidator::readSafely (data, numBytes);

    // Bytes that are no value tree at all read as a tree of some odd type name.
    if (! tree.isValid() || ! tree.hasType ("Network"))
        return NetworkFileHelpers::fail ("it is neither XML nor a valid binary network");

    // JUCE's reader reads a tree that is cut off as the part before the cut.
    if (! kobu::ValueTreeStreamValidator::isComplete (data, numBytes))
        return NetworkFileHelpers::fail ("the binary network ends early (it is cut off or damaged)");

    // A complete stream can still hold unusable values, so the content is checked as for XML.
    if (auto r = validate (tree); r.failed())
        return r;

    result = tree;
    return juce::Result::ok();
}

juce::Result NetworkFile::validate (const juce::ValueTree& tree)
{
    using namespace NetworkFileHelpers;

    if (! tree.isValid())
        return fail ("there is no network");

    // The type is tested before any property is read, so a foreign tree is reported by its root
    // type and not by a missing ID.
    if (! tree.hasType ("Network"))
        return fail ("the root is `" + tree.getType().toString() + "`, not `Network`");

    if (tree["ID"].toString().isEmpty())
        return fail ("the network has no ID");

    // Only direct children count; nodes nested deeper belong to the root node, and children of
    // other types are permitted beside it.
    int numRoots = 0;

    for (const auto& child : tree)
        if (child.hasType ("Node"))
            ++numRoots;

    if (numRoots != 1)
        return fail ("the network has " + juce::String (numRoots) + " root nodes (exactly one `Node`)");

    // The root doesn't pass through Checker::check(), so its numbers are checked here. Zero
    // channels are refused, although the name rule for properties accepts 0.
    if (tree.hasProperty ("CompileChannelAmount"))
        if (auto r = Checker::checkCount (tree, "CompileChannelAmount", tree["CompileChannelAmount"], 1, maxChannels); r.failed())
            return r;

    // 0 is valid and leaves the host's block size in use, since getBlockSizeToUse() requires a
    // value above 0.
    if (tree.hasProperty ("ModulationBlockSize"))
        if (auto r = Checker::checkCount (tree, "ModulationBlockSize", tree["ModulationBlockSize"], 0, 8192); r.failed())
            return r;

    // One instance serves all children, so the tree and node limits hold for their sum. Children
    // start at depth 1, with no node above them.
    Checker checker;

    for (const auto& child : tree)
        if (auto r = checker.check (child, 1, 0); r.failed())
            return r;

    return juce::Result::ok();
}

} // namespace vantra
