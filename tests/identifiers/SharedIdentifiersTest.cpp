/*
 * Pins down the texts, sizes and order of the shared identifier constants, on which stored trees
 * and access by index depend. The tests go from single texts and their way through XML to equality
 * across sets, difference by case, and the counts and positions within the sets. They only read
 * the constants and share nothing else, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "identifiers/SharedIdentifiers.h"
#include "identifiers/TransportIds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <iterator>
#include <set>

TEST (SharedIdentifiers, MisspeltTextsAreKeptAndRoundTripThroughStoredTrees)
{
    // These texts are the property names in stored trees. With the spelling put right, a tree
    // written under the old name would no longer give up its value.
    EXPECT_EQ (kobu::MonolithIds::MonolitSplitParts.toString(), "MonolitSplitParts");
    EXPECT_EQ (vantra::NodeIds::Coallescated.toString(), "Coallescated");

    // A correctly spelt text names a different property.
    EXPECT_NE (kobu::MonolithIds::MonolitSplitParts, juce::Identifier ("MonolithSplitParts"));
    EXPECT_NE (vantra::NodeIds::Coallescated, juce::Identifier ("Coalescated"));

    juce::ValueTree monolith ("Monolith");
    monolith.setProperty (kobu::MonolithIds::MonolitSplitParts, 3, nullptr);
    monolith.setProperty (vantra::NodeIds::Coallescated, true, nullptr);

    const auto xml = monolith.toXmlString();
    // A tree's properties become XML attributes, so the misspelt text itself ends up in the stored
    // form.
    EXPECT_TRUE (xml.contains ("MonolitSplitParts=\"3\""));

    const auto restored = juce::ValueTree::fromXml (xml);
    // XML holds text only, so the values come back as strings and the casts turn them into a
    // number and a truth value again.
    EXPECT_EQ ((int) restored[kobu::MonolithIds::MonolitSplitParts], 3);
    EXPECT_TRUE ((bool) restored[vantra::NodeIds::Coallescated]);
    // Reading adds no correctly spelt twin: a lookup by that name finds nothing.
    EXPECT_FALSE (restored.hasProperty ("MonolithSplitParts"));
}

// Distinct constant objects of equal text stand for the copies that different units build:
// they must compare equal to each other and to an identifier built at run time.
TEST (SharedIdentifiers, EqualTextsCompareEqualAcrossSetsAndCopies)
{
    // Each row has three places. Where only two sets share a text, the second entry is repeated to
    // fill the third place.
    const juce::Identifier* const sameText[][3] =
    {
        { &vantra::NodeIds::Name, &kobu::KobuSettings::ProjectIds::Name, &kobu::ExpansionInfoIds::Name },
        { &kobu::multipage::DialogIds::Version, &kobu::KobuSettings::ProjectIds::Version, &kobu::ExpansionInfoIds::Version },
        { &kobu::MonolithIds::SampleRate, &kobu::PoolAudioMetadataIds::SampleRate, &kobu::PoolAudioMetadataIds::SampleRate },
        { &kobu::MonolithIds::FileName, &kobu::SamplePropertyIds::FileName, &kobu::SamplePropertyIds::FileName },
        { &vantra::NodeIds::Connection, &kobu::MatrixIds::Connection, &kobu::MatrixIds::Connection },
    };

    for (const auto& row : sameText)
    {
        SCOPED_TRACE (row[0]->toString());
        // The first two entries are separate objects, so their equality below cannot come from
        // comparing an object with itself. The third may be the same object as the second.
        EXPECT_NE ((const void*) row[0], (const void*) row[1]);

        for (auto* id : row)
        {
            EXPECT_EQ (*id, *row[0]);
            // The identifier built here from a string stands for names that arrive at run time,
            // such as those read from a file.
            EXPECT_EQ (*id, juce::Identifier (row[0]->toString()));

            // Pooled: equal identifiers share one text pointer.
            EXPECT_EQ (id->getCharPointer().getAddress(), row[0]->getCharPointer().getAddress());
        }
    }
}

TEST (SharedIdentifiers, TextsDifferingOnlyInCaseAreDistinct)
{
    // The two texts of a pair have the same letters and differ only in upper and lower case, as in
    // SampleRate and Samplerate, so a mixed-up constant is easy to overlook: it compiles but names
    // another property.
    const std::pair<const juce::Identifier*, const juce::Identifier*> pairs[] =
    {
        { &vantra::NodeIds::ID,                &kobu::dyncomp::ComponentIds::id },
        { &vantra::NodeIds::Type,              &kobu::GroupManagerIds::type },
        { &vantra::NodeIds::Folded,            &kobu::GroupManagerIds::folded },
        { &kobu::MonolithIds::SampleRate,      &kobu::KobuSettings::AudioIds::Samplerate },
        { &kobu::multipage::DialogIds::Filename, &kobu::MonolithIds::FileName },
        { &kobu::ScriptTypeIds::Colour,        &kobu::GroupManagerIds::colour },
    };

    for (const auto& [a, b] : pairs)
    {
        // Checks the pair itself: if one text changed to other letters, the inequality below would
        // hold for a reason that has nothing to do with case.
        EXPECT_TRUE (a->toString().equalsIgnoreCase (b->toString()));
        EXPECT_NE (*a, *b) << a->toString() << " / " << b->toString();
    }
}

TEST (SharedIdentifiers, SetsHaveTheirMembersInOrder)
{
    struct SetSize { const char* name; size_t size; size_t expected; };

    // The expected sizes are written out by hand, so adding or removing an identifier in one of
    // these sets needs the number here changed as well. The name serves only the failure message.
    const SetSize sizes[] =
    {
        { "MonolithIds",              std::size (kobu::MonolithIds::allIds),                 8 },
        { "SourceManagerIds",         std::size (kobu::dispatch::SourceManagerIds::allIds),  6 },
        { "SlotIds",                  std::size (kobu::dispatch::SlotIds::allIds),           9 },
        { "DialogIds",                std::size (kobu::multipage::DialogIds::allIds),        90 },
        { "NodeIds",                  std::size (vantra::NodeIds::allIds),                   113 },
        { "ProjectIds",               std::size (kobu::KobuSettings::ProjectIds::allIds),    41 },
        { "ExpansionInfoIds",         std::size (kobu::ExpansionInfoIds::allIds),            21 },
        { "MatrixIds",                std::size (kobu::MatrixIds::allIds),                   19 },
        { "SamplePropertyIds",        std::size (kobu::SamplePropertyIds::allIds),           30 },
        { "OptimisationPassNames",    std::size (brel::OptimisationPassNames::allNames),     9 },
        { "ScriptTypeIds",            std::size (kobu::ScriptTypeIds::allIds),               17 },
        { "ComponentIds",             std::size (kobu::dyncomp::ComponentIds::allIds),       51 },
    };

    for (const auto& s : sizes)
        EXPECT_EQ (s.size, s.expected) << s.name;

    namespace S = kobu::KobuSettings;
    // Adds up the ten settings sets. ProjectIds has 41 of the 92 keys, as checked above, so the
    // other nine hold 51 together. A key moved between two of those nine leaves the sum as it is.
    const auto numSettingsKeys = std::size (S::ProjectIds::allIds) + std::size (S::CompilerIds::allIds)
                               + std::size (S::ExpansionIds::allIds) + std::size (S::UserIds::allIds)
                               + std::size (S::ScriptingIds::allIds) + std::size (S::OtherIds::allIds)
                               + std::size (S::DocumentationIds::allIds) + std::size (S::AudioIds::allIds)
                               + std::size (S::MidiIds::allIds) + std::size (S::BrelWorkbenchIds::allIds);
    EXPECT_EQ (numSettingsKeys, 92u);

    // The sampler lists all sample properties in this order.
    EXPECT_EQ (*kobu::SamplePropertyIds::allIds[0], juce::Identifier ("Unused"));
    // Index 29 is the last of the 30 entries; with the first one above, both ends of the list are
    // held in place.
    EXPECT_EQ (*kobu::SamplePropertyIds::allIds[29], juce::Identifier ("NumQuarters"));

    // No set names one text twice.
    std::set<juce::String> nodeTexts;

    // Inserting a text that is already in the set gives false in second, so a repeated text fails
    // and is named in the message.
    for (auto* id : vantra::NodeIds::allIds)
        EXPECT_TRUE (nodeTexts.insert (id->toString()).second) << id->toString();
}

TEST (SharedIdentifiers, KeywordTextsAndTransportSet)
{
    // The constants end in an underscore because int, double and class are C++ keywords; the texts
    // they hold have none.
    EXPECT_EQ (kobu::ScriptTypeIds::int_.toString(), "int");
    EXPECT_EQ (kobu::ScriptTypeIds::double_.toString(), "double");
    EXPECT_EQ (kobu::dyncomp::ComponentIds::class_.toString(), "class");
    // Two neighbours in the middle of the set, counted from 0: an entry added or removed before
    // them would shift both and fail here.
    EXPECT_EQ (*kobu::ExpansionInfoIds::allIds[14], juce::Identifier ("PoolData"));
    EXPECT_EQ (*kobu::ExpansionInfoIds::allIds[15], juce::Identifier ("Data"));
    EXPECT_EQ (brel::OptimisationPassNames::NoSafeChecks, "NoSafeChecks");

    EXPECT_EQ (kobu::TransportIds::ppqPosition, juce::Identifier ("ppqPosition"));
    EXPECT_EQ (kobu::TransportIds::isPlaying, juce::Identifier ("isPlaying"));
}
