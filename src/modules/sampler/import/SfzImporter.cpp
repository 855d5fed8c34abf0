/*
 * Reads an SFZ text file and turns it into a "samplemap" ValueTree with one "sample" child per
 * region. Parsing goes line by line and builds a tree of control, global, group and region
 * targets, with currentTarget as the place where opcodes land. createSampleMap starts that
 * parsing, then copies header values down into the regions and writes the sample properties. The
 * opcode table joins both passes: the index found for a name selects the conversion, the key in
 * the target's values and the property written at the end. Errors leave either pass as a thrown
 * SfzParsingError.
 */
#include "modules/sampler/import/SfzImporter.h"

#include "identifiers/SharedIdentifiers.h"
#include "update/PatternSearch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

namespace kobu
{

namespace SfzImporterHelpers
{
    /** The table indices of the opcodes. */
    struct Op
    {
        // The order must match the rows of getOpcodeTable(), because a row number found by name is
        // used as an Op value. It is also the order in which createSampleMap writes properties, so
        // moving key ahead of lokey would change the result.
        enum
        {
            sample, lokey, hikey, lovel, hivel, offset, end, loop_mode, loop_start, loop_end, tune,
            pitch_keycenter, volume, group_volume, pan, group_label, key, default_path, lorand,
            hirand, seq_length, seq_position, numOpcodes
        };
    };

    constexpr int numOpcodes = Op::numOpcodes;

    // Chooses the conversion in readValue. A label bypasses it, since storeOpcode puts the text
    // into the group itself.
    enum class ValueKind { text, integer, note, loopMode, real, label };

    struct OpcodeEntry
    {
        const char* name;
        ValueKind kind;
        const juce::Identifier* property;   // null: sets nothing directly
    };

    const std::array<OpcodeEntry, numOpcodes>& getOpcodeTable()
    {
        // Rows without a property are mostly combined by createSampleMap: volume and group_volume
        // are added, key fills three properties, default_path goes into the file name, and the
        // random and sequence opcodes yield the round-robin group. The array size comes from Op,
        // so a forgotten row still compiles and leaves a null name at the end.
        static const std::array<OpcodeEntry, numOpcodes> table
        { {
            { "sample",          ValueKind::text,     &SamplePropertyIds::FileName },
            { "lokey",           ValueKind::note,     &SamplePropertyIds::LoKey },
            { "hikey",           ValueKind::note,     &SamplePropertyIds::HiKey },
            { "lovel",           ValueKind::integer,  &SamplePropertyIds::LoVel },
            { "hivel",           ValueKind::integer,  &SamplePropertyIds::HiVel },
            { "offset",          ValueKind::integer,  &SamplePropertyIds::SampleStart },
            { "end",             ValueKind::integer,  &SamplePropertyIds::SampleEnd },
            { "loop_mode",       ValueKind::loopMode, &SamplePropertyIds::LoopEnabled },
            { "loop_start",      ValueKind::integer,  &SamplePropertyIds::LoopStart },
            { "loop_end",        ValueKind::integer,  &SamplePropertyIds::LoopEnd },
            { "tune",            ValueKind::integer,  &SamplePropertyIds::Pitch },
            { "pitch_keycenter", ValueKind::note,     &SamplePropertyIds::Root },
            { "volume",          ValueKind::integer,  nullptr },
            { "group_volume",    ValueKind::integer,  nullptr },
            { "pan",             ValueKind::integer,  &SamplePropertyIds::Pan },
            { "group_label",     ValueKind::label,    nullptr },
            { "key",             ValueKind::integer,  nullptr },
            { "default_path",    ValueKind::text,     nullptr },
            { "lorand",          ValueKind::real,     nullptr },
            { "hirand",          ValueKind::real,     nullptr },
            { "seq_length",      ValueKind::integer,  nullptr },
            { "seq_position",    ValueKind::integer,  nullptr }
        } };

        return table;
    }

    const std::array<juce::Identifier, numOpcodes>& getOpcodeIds()
    {
        // Built once, on first use: making a juce::Identifier from text searches the string pool,
        // which would otherwise happen for every value lookup.
        static const auto ids = []
        {
            std::array<juce::Identifier, numOpcodes> result;

            for (size_t i = 0; i < result.size(); ++i)
                result[i] = juce::Identifier (getOpcodeTable()[i].name);

            return result;
        }();

        return ids;
    }

    bool isSpace (juce::juce_wchar c) noexcept    { return c == ' ' || (c >= 9 && c <= 13); }

    /** A decimal integer from the start of the text: leading whitespace, an optional sign and
        the digits that follow; 0 without digits. Saturates instead of overflowing.
    */
    int parseInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (isSpace (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        juce::int64 value = 0;
        // One more than the largest int, so that "-2147483648" keeps its magnitude until the sign
        // is applied. Cutting at each digit keeps value * 10 + 9 far inside 64 bits, however many
        // digits follow.
        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;

        while (*p >= '0' && *p <= '9')
        {
            value = juce::jmin (limit, value * 10 + (juce::int64) (p.getAndAdvance() - '0'));
        }

        if (negative)
            value = -value;

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    /** The note names of 0 .. 127 with sharps, octave numbers and middle C in octave 3. */
    const juce::StringArray& getNoteNames()
    {
        static const auto names = []
        {
            juce::StringArray result;

            // Note 0 is "C-2", 60 is "C3" and 127 is "G8".
            for (int n = 0; n < 128; ++n)
                result.add (juce::MidiMessage::getMidiNoteName (n, true, true, 3));

            return result;
        }();

        return names;
    }

    /** A note name or a number: the lowest note whose name the upper-cased value contains,
        -1 when it contains none; a value without anything like a note name reads as an integer.
    */
    int parseNote (const juce::String& text)
    {
        // "60" has no letter before its digits and reads as 60. "c#3" goes on to the name search
        // and gives 61; "C9" looks like a name but lies above the last one and gives -1.
        if (! PatternSearch::searchRegex ("[A-Ga-g]#?-?[0-9]", text))
            return parseInteger (text);

        const auto upper = text.toUpperCase();
        const auto& names = getNoteNames();

        // Going upwards makes the lowest note win when the text holds several names. "C#3" does
        // not contain "C3", so a sharp is not taken for its natural.
        for (int n = 0; n < names.size(); ++n)
            if (upper.contains (names[n]))
                return n;

        return -1;
    }

    // A void result means "not set" to createSampleMap, so the kinds that are stored return a real
    // value even for useless text (0 for a number without digits).
    juce::var readValue (ValueKind kind, const juce::String& value)
    {
        switch (kind)
        {
            case ValueKind::text:       return value.replaceCharacter ('\\', '/');
            case ValueKind::integer:    return parseInteger (value);
            case ValueKind::note:       return parseNote (value);
            // The comparison is exact and case-sensitive. Other text gives 0, which switches
            // looping off explicitly instead of leaving the property unset.
            case ValueKind::loopMode:   return value == "loop_continuous" ? 1 : 0;
            case ValueKind::real:       return value.getDoubleValue();
            case ValueKind::label:      break;
        }

        return {};
    }

    int addSaturated (int a, int b) noexcept
    {
        // The sum is made in 64 bits, because two ints near their limits would overflow, which is
        // undefined behaviour.
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) a + (juce::int64) b);
    }

    /** The highest round-robin group a sample can name: random ranges and sequence positions
        beyond it are taken as the last group, so that no file can ask the sampler for
        millions of groups.
    */
    constexpr int maxGroup = 255;

    /** The round-robin group that a lorand/hirand range gives (the range must not be empty):
        0 when it gives none (also for a position that is no number).
    */
    int getRandomGroup (double lo, double hi) noexcept
    {
        // The start of the range counted in range widths: 0.25 to 0.5 gives 0.25 * 4 = 1 and so
        // group 2, while 0 to 0.25 gives group 1.
        const auto scaled = lo * (1.0 / (hi - lo));

        // With lo at 0 and a width so tiny that its reciprocal is infinite, the product is NaN,
        // which has no meaningful int value.
        if (std::isnan (scaled))
            return 0;

        // Rounding absorbs shortened decimals: 0.333 to 0.667 gives 0.997, which becomes 1 and so
        // group 2. The limit comes before the conversion to int, so a huge quotient cannot
        // overflow, yet it stays beyond maxGroup for the caller to cut.
        return juce::roundToInt (juce::jlimit (-2.0 * maxGroup, 2.0 * maxGroup, scaled)) + 1;
    }
} // namespace SfzImporterHelpers

//==============================================================================
juce::String SfzImporter::SfzParsingError::toString() const
{
    return "Line " + juce::String (lineNumber) + ": " + message;
}

//==============================================================================
SfzImporter::SfzOpcodeTarget::SfzOpcodeTarget (SfzOpcodeTarget* parentTarget)
    : parent (parentTarget)
{
    // The parent's reference-counted array takes a reference here, so a child lives as long as its
    // parent lists it. A target without a parent has to be held by a Ptr, such as rootTarget.
    if (parentTarget != nullptr)
        parentTarget->children.add (this);
}

SfzImporter::SfzOpcodeTarget::~SfzOpcodeTarget()
{
    // Weak references to this target, like the one findFirstGlobal returns, read as null from here
    // on.
    masterReference.clear();
}

juce::var SfzImporter::SfzOpcodeTarget::getOpcodeValue (int opcodeIndex) const
{
    // An opcode that was not set gives a void var, which differs from a stored 0. Cast to int or
    // double it still yields 0, and the volume and round-robin code in createSampleMap relies on
    // that.
    if (const auto* v = values.getVarPointer (getOpcodeName (opcodeIndex)))
        return *v;

    return {};
}

//==============================================================================
SfzImporter::SfzImporter (const juce::File& file)
    : sfzFile (file)
{
}

SfzImporter::~SfzImporter()
{
    // Leaving the tree to the member destructors would destroy it recursively. Alternating
    // <control> and <global> headers nest one level deeper each time, so a long file could exhaust
    // the stack.
    currentTarget = nullptr;
    releaseTree (rootTarget);
}

void SfzImporter::releaseTree (SfzOpcodeTarget::Ptr& top)
{
    if (top == nullptr)
        return;

    // Flatten the tree first, then cut the links: every target then dies on its own.
    juce::ReferenceCountedArray<SfzOpcodeTarget> all;
    all.add (top);
    top = nullptr;

    // The size is read again on every pass because the array grows behind i. At the end it holds
    // the whole tree, level by level.
    for (int i = 0; i < all.size(); ++i)
        all.addArray (all.getUnchecked (i)->children);

    // The array still owns the targets here, so emptying the child lists destroys nothing yet.
    for (auto* t : all)
        t->children.clear();

    all.clear();
}

int SfzImporter::getOpcodeIndex (const juce::String& opcode)
{
    using namespace SfzImporterHelpers;

    const auto& table = getOpcodeTable();

    // The match is exact and case-sensitive. The result is both the row in the table and the Op
    // value.
    for (int i = 0; i < (int) table.size(); ++i)
        if (opcode == table[(size_t) i].name)
            return i;

    return -1;
}

juce::Identifier SfzImporter::getOpcodeName (int opcodeIndex)
{
    using namespace SfzImporterHelpers;

    if (juce::isPositiveAndBelow (opcodeIndex, (int) numOpcodes))
        return getOpcodeIds()[(size_t) opcodeIndex];

    return {};
}

void SfzImporter::fail (const juce::String& message, bool withLine) const
{
    // This never returns, and callers depend on it: they use a pointer right after its null check
    // without an else branch. What was parsed so far stays with the importer until its destructor.
    throw SfzParsingError { withLine ? lineNumber : 0, message };
}

//==============================================================================
juce::String SfzImporter::readFileText() const
{
    // Only a regular file is read: a pipe or a device would block or never end.
    std::error_code ec;
    const std::filesystem::path path (sfzFile.getFullPathName().toStdString());

    // A refused or missing file gives empty text, not an error of its own; createSampleMap then
    // finds no target and reports "No header found". The overloads that take ec report through it
    // instead of throwing a filesystem_error.
    if (! std::filesystem::is_regular_file (path, ec) || ec)
        return {};

    const auto size = std::filesystem::file_size (path, ec);

    if (ec || size > (std::uintmax_t) maxFileSize)
        return {};

    return sfzFile.loadFileAsString();
}

void SfzImporter::buildTargetTree()
{
    juce::StringArray lines;
    lines.addLines (readFileText());

    // The last-line flag lets handleHeader reject a <group> that nothing can follow.
    for (int i = 0; i < lines.size(); ++i)
        parseLine (lines[i], i == lines.size() - 1);
}

void SfzImporter::parseLine (const juce::String& rawLine, bool isLastLine)
{
    using namespace SfzImporterHelpers;

    auto p = rawLine.getCharPointer();

    while (isSpace (*p))
        ++p;

    auto line = juce::String (p);

    const auto commentStart = line.indexOf ("//");

    if (commentStart >= 0)
        line = line.substring (0, commentStart);

    // Counted before the return for empty lines, so blank and comment-only lines count too and
    // error numbers keep step with the file.
    ++lineNumber;

    if (line.trim().isEmpty())
        return;

    // A header has to open its line, and one is taken per line. It is handled before the opcodes,
    // so those behind it on the same line already go to the new target.
    for (const char* header : { "<control>", "<global>", "<group>", "<region>" })
    {
        if (line.startsWith (header))
        {
            handleHeader (header, isLastLine);
            break;
        }
    }

    const auto opcodeText = line.containsChar ('>') ? line.fromFirstOccurrenceOf (">", false, false) : line;

    juce::StringArray tokens;
    tokens.addTokens (opcodeText, " ", "");
    tokens.removeEmptyStrings (true);

    if (tokens.isEmpty())
        return;

    // This check also guarantees that flushWords finds an opcode to append to.
    if (! tokens[0].containsChar ('='))
        fail ("Invalid token!");

    // Words without "=" belong to the value before them (file names with spaces). They are
    // collected and joined once, so that a long line of words costs no repeated copying.
    juce::StringArray opcodes;
    juce::StringArray words;

    auto flushWords = [&]
    {
        if (! words.isEmpty())
        {
            // Never -1, since words are only collected after a first token with "=". The line
            // "sample=Soft Piano.wav key=60" ends up as "sample=Soft Piano.wav" and "key=60".
            const auto last = opcodes.size() - 1;
            opcodes.set (last, opcodes[last] + " " + words.joinIntoString (" "));
            words.clearQuick();
        }
    };

    for (const auto& token : tokens)
    {
        if (token.containsChar ('='))
        {
            flushWords();
            opcodes.add (token);
        }
        else
        {
            words.add (token);
        }
    }

    // Words at the end of the line have no further opcode to trigger the flush.
    flushWords();

    for (const auto& token : opcodes)
    {
        const auto firstEquals = token.indexOfChar ('=');

        // Exactly one "=" is allowed: "key=60=61" fails, while "sample=" passes with an empty
        // value.
        if (firstEquals < 0 || token.indexOfChar (firstEquals + 1, '=') >= 0)
            fail ("No opcode found");

        storeOpcode (token.substring (0, firstEquals), token.substring (firstEquals + 1));
    }
}

void SfzImporter::setRoot (SfzOpcodeTarget* newTarget)
{
    // Only a target without a parent can become the root. Callers may pass any new target; one
    // that already hangs in the tree changes nothing.
    if (newTarget == nullptr || newTarget->parent != nullptr || newTarget == rootTarget.get())
        return;

    // The old root moves to a local pointer first, so releaseTree empties that one and not the new
    // rootTarget.
    SfzOpcodeTarget::Ptr old = rootTarget;
    rootTarget = newTarget;
    releaseTree (old);
}

void SfzImporter::handleHeader (const juce::String& header, bool isLastLine)
{
    // Lets a file open with <control> or <group>: both need something above them, so a Global is
    // put at the root when no header came before.
    auto makeImplicitRoot = [this]
    {
        if (currentTarget == nullptr)
        {
            currentTarget = new Global (nullptr);
            setRoot (currentTarget.get());
        }
    };

    if (header == "<control>")
    {
        makeImplicitRoot();
        currentTarget = new Control (currentTarget.get());
        setRoot (currentTarget.get());
    }
    else if (header == "<global>")
    {
        // Below a <control> the new global becomes its child and setRoot does nothing; without one
        // it has no parent and becomes the root.
        currentTarget = new Global (findNearest<Control> (currentTarget.get()));
        setRoot (currentTarget.get());
    }
    else if (header == "<group>")
    {
        makeImplicitRoot();

        auto* parent = findNearest<Global> (currentTarget.get());

        if (parent == nullptr)
            fail ("no valid parent for group");

        if (isLastLine)
            fail ("Empty Group");

        currentTarget = new Group (parent);
    }
    else if (header == "<region>")
    {
        // A file that opens with <region> gets a Global and a Group, so the region sits at the
        // same depth as in a file with all headers.
        if (currentTarget == nullptr)
        {
            SfzOpcodeTarget::Ptr root = new Global (nullptr);
            setRoot (root.get());
            currentTarget = new Group (root.get());
        }

        // After another region this finds the group they share, so consecutive regions become
        // siblings.
        auto* parent = findNearest<Group> (currentTarget.get());

        if (parent == nullptr)
            fail ("No Group for region");

        currentTarget = new Region (parent);
    }
}

void SfzImporter::storeOpcode (const juce::String& name, const juce::String& value)
{
    using namespace SfzImporterHelpers;

    const auto index = getOpcodeIndex (name);

    // Unknown opcodes are skipped silently, even before the first header, where a known one is an
    // error.
    if (index < 0)
        return;

    const auto& entry = getOpcodeTable()[(size_t) index];

    if (entry.kind == ValueKind::label)
    {
        // The cast of a null currentTarget is null too, so a label before any header also fails
        // here.
        auto* group = dynamic_cast<Group*> (currentTarget.get());

        if (group == nullptr)
            fail ("type mismatch", false);

        group->label = value;
        return;
    }

    if (currentTarget == nullptr)
        fail ("No Region for opcode");

    const auto id = getOpcodeName (index);
    // An opcode repeated under the same header overwrites the earlier value.
    currentTarget->values.set (id, readValue (entry.kind, value));

    // Inherited values are later written into the same set, so the region's own opcodes have to be
    // remembered separately.
    if (auto* region = dynamic_cast<Region*> (currentTarget.get()))
        region->ownOpcodes.addIfNotAlreadyThere (id);
}

//==============================================================================
void SfzImporter::applyParentValues (const juce::NamedValueSet& headerValues, Region& region)
{
    // Inherited values may replace each other but not the region's own. With volume=-6 in the
    // global and volume=-3 in the group, a region without a volume ends with -3.
    for (const auto& v : headerValues)
        if (! region.ownOpcodes.contains (v.name))
            region.values.set (v.name, v.value);
}

juce::WeakReference<SfzImporter::SfzOpcodeTarget> SfzImporter::findFirstGlobal (SfzOpcodeTarget* target)
{
    // Depth-first in child order, over an explicit stack so that deep trees cost no stack.
    if (target == nullptr)
        return {};

    if (dynamic_cast<Global*> (target) != nullptr)
        return target;

    std::vector<std::pair<SfzOpcodeTarget*, int>> stack;
    stack.push_back ({ target, 0 });

    while (! stack.empty())
    {
        // These are references into the top entry, so next++ advances the stored position.
        // push_back may move the entries, so neither name may be used after it.
        auto& [t, next] = stack.back();

        if (next < t->children.size())
        {
            auto* child = t->children.getObjectPointerUnchecked (next++);

            if (dynamic_cast<Global*> (child) != nullptr)
                return child;

            stack.push_back ({ child, 0 });
        }
        else
        {
            stack.pop_back();
        }
    }

    return {};
}

juce::String SfzImporter::getFileName (const SfzOpcodeTarget& region) const
{
    using namespace SfzImporterHelpers;

    // Read from the region itself, so the header values must have been copied down before. With
    // default_path=Samples and sample=kick.wav the result is Samples/kick.wav beside the SFZ file;
    // without a default_path the lone "/" is stripped again below.
    auto folder = region.getOpcodeValue (Op::default_path).toString().replaceCharacter ('\\', '/');

    if (! folder.endsWithChar ('/'))
        folder << "/";

    auto name = region.getOpcodeValue (Op::sample).toString().replaceCharacter ('\\', '/');

    if (name.startsWithChar ('/'))
        name = name.substring (1);

    auto path = folder + name;

    // Every leading "/" goes, and a path that would still read as absolute ("~" for the
    // home folder, a drive letter) is made relative: samples stay below the SFZ file's folder.
    while (path.startsWithChar ('/'))
        path = path.substring (1);

    if (juce::File::isAbsolutePath (path))
        path = "./" + path;

    return sfzFile.getParentDirectory().getChildFile (path).getFullPathName();
}

juce::ValueTree SfzImporter::createSampleMap()
{
    using namespace SfzImporterHelpers;

    // Nothing resets lineNumber, currentTarget or rootTarget, so an importer is good for one call;
    // a second would parse on top of the first tree.
    buildTargetTree();

    // Without any header there is nothing to convert.
    if (currentTarget == nullptr || rootTarget == nullptr)
        fail ("No header found", false);

    auto* top = findFirstGlobal (rootTarget.get()).get();

    if (top == nullptr)
        fail ("No header found", false);

    // The groups are the children of the top global. A <control> among them is no group: the
    // groups of the globals below it take its place (a file that opens with <control> and
    // then <global>), and the last one holds the values of every region that has no
    // <control> above it.
    std::vector<SfzOpcodeTarget*> groups;
    // For <control>, <group>, <region> the control and the group are both children of the implicit
    // Global, so searching upwards from the group finds no control. This pointer supplies its
    // values instead.
    Control* controlBeside = nullptr;

    {
        std::vector<std::pair<SfzOpcodeTarget*, int>> stack;
        stack.push_back ({ top, 0 });

        while (! stack.empty())
        {
            // A copy, since t is compared and next is used while the stack changes. The new
            // position therefore has to be written back before a child is pushed.
            auto [t, next] = stack.back();

            if (next >= t->children.size())
            {
                stack.pop_back();
                continue;
            }

            stack.back().second = next + 1;
            auto* child = t->children.getObjectPointerUnchecked (next);
            const bool inControl = dynamic_cast<Control*> (t) != nullptr;

            if (auto* c = dynamic_cast<Control*> (child))
            {
                if (t == top)
                    controlBeside = c;

                stack.push_back ({ child, 0 });
            }
            else if (inControl)
            {
                if (dynamic_cast<Global*> (child) != nullptr)
                    stack.push_back ({ child, 0 });
            }
            else
            {
                groups.push_back (child);
            }
        }
    }

    // Header values go down into the regions: of the control, the global and the group.
    for (auto* group : groups)
    {
        SfzOpcodeTarget* control = findNearest<Control> (group);

        if (control == nullptr)
            control = controlBeside;

        auto* global = findNearest<Global> (group);

        for (auto* child : group->children)
        {
            auto* region = dynamic_cast<Region*> (child);

            // A <control> directly after a <group> becomes a child of that group and is rejected
            // here.
            if (region == nullptr)
                fail ("type mismatch", false);

            // The order is the precedence: the global overwrites the control, and the group
            // overwrites both.
            if (control != nullptr)
                applyParentValues (control->values, *region);

            if (global != nullptr)
                applyParentValues (global->values, *region);

            applyParentValues (group->values, *region);
        }
    }

    juce::ValueTree map ("samplemap");
    map.setProperty ("RelativePath", 0, nullptr);
    map.setProperty ("FileName", sfzFile.getFullPathName(), nullptr);
    map.setProperty ("SaveMode", 1, nullptr);

    int rrMax = 0;
    int regionCounter = 0;
    const auto& table = getOpcodeTable();

    for (int groupIndex = 0; groupIndex < (int) groups.size(); ++groupIndex)
    {
        // Groups without regions count as well, so the total covers every group's position.
        rrMax = juce::jmax (rrMax, groupIndex + 1);

        for (auto* child : groups[(size_t) groupIndex]->children)
        {
            auto* region = dynamic_cast<Region*> (child);

            if (region == nullptr)
                fail ("type mismatch", false);

            juce::ValueTree s ("sample");
            s.setProperty (SamplePropertyIds::ID, ++regionCounter, nullptr);
            // The full velocity range is the default; lovel and hivel overwrite it in the loop
            // below.
            s.setProperty (SamplePropertyIds::LoVel, 0, nullptr);
            s.setProperty (SamplePropertyIds::HiVel, 127, nullptr);

            for (int i = 0; i < numOpcodes; ++i)
            {
                if (i == Op::group_label)
                    continue;

                const auto v = region->getOpcodeValue (i);

                if (v.isVoid())
                    continue;

                if (i == Op::sample)
                {
                    s.setProperty (SamplePropertyIds::FileName, getFileName (*region), nullptr);
                }
                else if (i == Op::key)
                {
                    // The loop follows the Op order, in which key comes after lokey, hikey and
                    // pitch_keycenter, so key replaces all three wherever they stand in the file.
                    s.setProperty (SamplePropertyIds::Root, v, nullptr);
                    s.setProperty (SamplePropertyIds::LoKey, v, nullptr);
                    s.setProperty (SamplePropertyIds::HiKey, v, nullptr);
                }
                else if (auto* property = table[(size_t) i].property)
                {
                    s.setProperty (*property, v, nullptr);
                }
            }

            auto intValue = [region] (int index) { return (int) region->getOpcodeValue (index); };

            // A missing opcode counts as 0, so the property is written in any case: volume=-6 with
            // group_volume=-3 gives -9.
            s.setProperty (SamplePropertyIds::Volume, addSaturated (intValue (Op::volume), intValue (Op::group_volume)), nullptr);

            const auto lo = (double) region->getOpcodeValue (Op::lorand);
            const auto hi = (double) region->getOpcodeValue (Op::hirand);
            int rr = 0;

            // A random range takes precedence over a sequence position. Requiring hi > lo keeps
            // the width that getRandomGroup divides by above zero, and skips regions with neither
            // opcode.
            if (hi > lo)
                rr = getRandomGroup (lo, hi);
            else if (intValue (Op::seq_length) != 0 && intValue (Op::seq_position) != 0)
                rr = intValue (Op::seq_position);

            rr = juce::jlimit (-maxGroup, maxGroup, rr);

            // Without a usable range or position the region takes its group's place in the file: a
            // plain region in the second group gets 2.
            if (rr == 0)
                rr = groupIndex + 1;

            rrMax = juce::jmax (rrMax, rr);
            s.setProperty (SamplePropertyIds::RRGroup, rr, nullptr);

            map.appendChild (s, nullptr);
        }
    }

    // At least 1, even when the file has no groups and the map stays empty.
    map.setProperty ("RRGroupAmount", juce::jmax (1, rrMax), nullptr);
    return map;
}

} // namespace kobu
