// The documents a newcomer reads: README.md stays a front page of at most 300 lines, every
// relative link of README.md and of the pages in docs/ leads to a file (and to a heading, when
// it names one), and the README's user commands run as written on this build.
//
// The commands are the README's `sh` blocks, run in turn in a scratch folder in which `build`
// and `docs` are this build and the repository's documents, with a home of their own (nothing
// installed in it before): the commands install what the later ones use. The README's other
// blocks (`bash`: installing packages and building, the test suite itself) are not run.
//
// The interface picture that the README shows is made again by scripts/interface-screenshot.sh,
// with the editor's reference image; on an unchanged interface the script leaves both byte for
// byte as they are, on any machine.

#include "PluginHostTestHelpers.h"

#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quillmere::test
{

namespace
{
    juce::File getRepository()
    {
        return kobu::test::getSourceTree();
    }

    /** README.md and every page below docs/. */
    juce::Array<juce::File> getDocuments()
    {
        juce::Array<juce::File> documents { getRepository().getChildFile ("README.md") };
        documents.addArray (getRepository().getChildFile ("docs").findChildFiles (juce::File::findFiles, true, "*.md"));
        return documents;
    }

    /** The text outside fenced code blocks and code spans, where links are links. */
    juce::String withoutCode (const juce::String& markdown)
    {
        juce::StringArray kept;
        bool inFence = false;

        for (const auto& line : juce::StringArray::fromLines (markdown))
        {
            if (line.trimStart().startsWith ("```"))
            {
                inFence = ! inFence;
                continue;
            }

            if (inFence)
                continue;

            // Code spans: what lies between a pair of backticks is text, not markdown.
            juce::String text;
            bool inSpan = false;

            for (auto c : line)
            {
                if (c == '`')
                    inSpan = ! inSpan;
                else if (! inSpan)
                    text << juce::String::charToString (c);
            }

            kept.add (text);
        }

        return kept.joinIntoString ("\n");
    }

    /** The anchor a heading gets: lower case, its punctuation left out, spaces as hyphens. */
    juce::String toAnchor (const juce::String& heading)
    {
        juce::String anchor;

        for (auto c : heading.trim().toLowerCase())
        {
            if (c == ' ')
                anchor << "-";
            else if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
                anchor << juce::String::charToString (c);
        }

        return anchor;
    }

    std::set<juce::String> getAnchors (const juce::File& page)
    {
        std::set<juce::String> anchors;

        for (const auto& line : juce::StringArray::fromLines (withoutCode (page.loadFileAsString())))
            if (line.startsWith ("#"))
                anchors.insert (toAnchor (line.trimCharactersAtStart ("#")));

        return anchors;
    }

    /** The targets of the links and images of a page: "[text](target)". */
    juce::StringArray getLinkTargets (const juce::File& page)
    {
        juce::StringArray targets;
        const auto text = withoutCode (page.loadFileAsString());

        for (int i = text.indexOf ("]("); i >= 0; i = text.indexOf (i + 2, "]("))
        {
            const auto end = text.indexOfChar (i + 2, ')');

            if (end > i)
                targets.add (text.substring (i + 2, end).upToFirstOccurrenceOf (" ", false, false));
        }

        return targets;
    }

    /** The commands of the README's sh blocks, a line continued with "\" joined to the next. */
    juce::StringArray getReadmeCommands()
    {
        juce::StringArray commands;
        bool inBlock = false;
        juce::String pending;

        for (const auto& line : juce::StringArray::fromLines (getRepository().getChildFile ("README.md").loadFileAsString()))
        {
            if (line.startsWith ("```"))
            {
                inBlock = line == "```sh";
                continue;
            }

            if (! inBlock || line.trim().isEmpty())
                continue;

            pending << line.trimEnd();

            if (pending.endsWithChar ('\\'))
            {
                pending = pending.dropLastCharacters (1);
                continue;
            }

            commands.add (pending);
            pending = {};
        }

        return commands;
    }
} // namespace

TEST (Documentation, TheReadmeIsAFrontPageOfAtMost300Lines)
{
    const auto lines = juce::StringArray::fromLines (getRepository().getChildFile ("README.md").loadFileAsString());
    EXPECT_LE (lines.size(), 300) << "README.md: a subject of its own belongs in a page of docs/, linked from the README";
}

TEST (Documentation, EveryRelativeLinkLeadsToAFileAndToItsHeading)
{
    int numLinks = 0;

    for (const auto& page : getDocuments())
    {
        for (const auto& target : getLinkTargets (page))
        {
            if (target.contains ("://") || target.startsWith ("mailto:"))
                continue;

            ++numLinks;
            const auto path = target.upToFirstOccurrenceOf ("#", false, false);
            const auto anchor = target.fromFirstOccurrenceOf ("#", false, false);
            const auto file = path.isEmpty() ? page : page.getParentDirectory().getChildFile (path);
            const auto where = page.getRelativePathFrom (getRepository()) + ": " + target;

            EXPECT_TRUE (file.exists()) << where << " leads to no file";
            EXPECT_TRUE (file.isAChildOf (getRepository())) << where << " leads out of the repository";

            if (anchor.isNotEmpty() && file.hasFileExtension ("md") && file.existsAsFile())
            {
                EXPECT_EQ (getAnchors (file).count (anchor), 1u) << where << " names no heading of " << file.getFileName();
            }
        }
    }

    EXPECT_GT (numLinks, 20) << "the README links its pages";
}

TEST (Documentation, TheReadmesCommandsRunAsWrittenOnThisBuild)
{
    kobu::test::TemporaryFolder scratch, home;
    const juce::File build (QUILLMERE_BUILD_DIR);

    ASSERT_TRUE (build.createSymbolicLink (scratch.getChildFile ("build"), false));
    ASSERT_TRUE (getRepository().getChildFile ("docs").createSymbolicLink (scratch.getChildFile ("docs"), false));

    const auto commands = getReadmeCommands();
    ASSERT_GE (commands.size(), 8) << "the README's sh blocks hold its commands";

    for (const auto& command : commands)
    {
        SCOPED_TRACE (command.toStdString());
        const auto r = runProcess ({ "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(), "/bin/bash", "-e", "-c",
                                     "cd \"$0\" && " + command, scratch.getFolder().getFullPathName() });

        EXPECT_EQ (r.exitCode, 0) << r.describeEnd() << "\n" << r.standardOutput << r.standardError;

        // Installed as the README says, the plug-in has its samples.
        EXPECT_FALSE (r.standardError.contains ("missing samples")) << r.standardError;
    }

    EXPECT_TRUE (scratch.getChildFile ("phrase.wav").existsAsFile());
}

TEST (Documentation, TheScreenshotScriptLeavesThePictureOfAnUnchangedInterfaceAsItIs)
{
    // A copy of the script (with the scripts' command-line helper), of the picture and of the
    // editor's reference image, which the script makes from the same screenshot, as a fresh
    // clone has them.
    kobu::test::TemporaryFolder clone;
    const juce::StringArray files { "scripts/interface-screenshot.sh", "docs/interface.png", "tests/product/references/product-editor.png",
                                   "scripts/lib/command-line.sh" };

    for (const auto& f : files)
    {
        const auto copy = clone.getChildFile (f);
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        ASSERT_TRUE (getRepository().getChildFile (f).copyFileTo (copy)) << f;
    }

    const auto load = [&clone] (const juce::String& f)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (clone.getChildFile (f).loadFileAsData (data)) << f;
        return data;
    };

    const auto picture = load (files[1]), reference = load (files[2]);

    const auto r = runProcess ({ "/usr/bin/env", "KOBU_BUILD_DIR=" + juce::String (QUILLMERE_BUILD_DIR), "/bin/sh",
                                 clone.getChildFile (files[0]).getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.describeEnd() << "\n" << r.standardOutput << r.standardError;

    EXPECT_TRUE (load (files[1]) == picture) << "the script changed docs/interface.png: " << r.standardOutput;
    EXPECT_TRUE (load (files[2]) == reference) << "the script changed the reference image: " << r.standardOutput;
    EXPECT_TRUE (r.standardOutput.contains ("left as they were")) << r.standardOutput << r.standardError;
}

} // namespace quillmere::test
