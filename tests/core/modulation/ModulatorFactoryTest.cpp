// The modulator factories: the three type lists and the combined list, creation by index, the
// menu with one sub-menu per family, constrainers, and the rebuild of a stored chain that
// holds every type.

#include "ModulationTestHelpers.h"

#include "ui/laf/ChainBarPathFactory.h"

#include "modules/modulators/ModulatorBases.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

namespace
{
    // Keeps the order of the factory's list, because the position of a type is the index
    // createProcessor takes.
    std::vector<std::string> typeIds (const FactoryType& f)
    {
        std::vector<std::string> ids;

        for (const auto& e : f.getTypeNames())
            ids.push_back (e.type.toString().toStdString());

        return ids;
    }

    // The three lists are in the factories' order and hold 9, 7 and 11 types. The tests below use
    // them for positions and sums, so adding a type also shifts the literal indices and counts
    // there.
    const std::vector<std::string> voiceStartTypes { "Constant", "Velocity", "KeyNumber", "Random", "GlobalVoiceStartModulator",
                                                     "GlobalStaticTimeVariantModulator", "ArrayModulator",
                                                     "ScriptVoiceStartModulator", "EventDataModulator" };

    const std::vector<std::string> timeVariantTypes { "LFO", "MidiController", "PitchWheel", "MacroModulator",
                                                      "GlobalTimeVariantModulator", "ScriptTimeVariantModulator",
                                                      "Hardcoded Timevariant Modulator" };

    const std::vector<std::string> envelopeTypes { "SimpleEnvelope", "AHDSR", "TableEnvelope", "ScriptEnvelopeModulator",
                                                   "MPEModulator", "VantraVoiceKiller", "GlobalEnvelopeModulator",
                                                   "EventDataEnvelope", "Hardcoded Envelope Modulator", "MatrixModulator",
                                                   "FlexAHDSR" };
} // namespace

TEST_F (ModulationTest, FamilyFactoriesListAndBuildTheirTypes)
{
    TestChainOwner owner (&mc, "Owner", 4);

    VoiceStartModulatorFactoryType voiceStart (4, Modulation::Gain, &owner);
    // Takes no voice count, unlike the other two factories; its modulators run with a single
    // voice.
    TimeVariantModulatorFactoryType timeVariant (Modulation::Gain, &owner);
    EnvelopeModulatorFactoryType envelopes (4, Modulation::Gain, &owner);

    EXPECT_EQ (typeIds (voiceStart), voiceStartTypes);
    EXPECT_EQ (typeIds (timeVariant), timeVariantTypes);
    EXPECT_EQ (typeIds (envelopes), envelopeTypes);

    // The type id and the name are separate strings and can differ: the entry with the id
    // "Hardcoded Timevariant Modulator" has a name without spaces, and KeyNumber is listed as
    // "Notenumber Modulator".
    EXPECT_EQ (timeVariant.getTypeNames()[6].name, "HardcodedTimeVariantModulator");
    EXPECT_EQ (voiceStart.getTypeNames()[2].name, "Notenumber Modulator");

    // The casts give the braced list one element type; without them the three different pointer
    // types would not let it be deduced.
    for (auto* f : { (FactoryType*) &voiceStart, (FactoryType*) &timeVariant, (FactoryType*) &envelopes })
    {
        const auto& names = f->getTypeNames();

        // Every index builds its own type; the index past the last builds nothing.
        for (int i = 0; i < names.size(); ++i)
        {
            std::unique_ptr<Processor> p (f->createProcessor (i, "M" + juce::String (i)));
            ASSERT_NE (p, nullptr) << names[i].type.toString();
            EXPECT_EQ (p->getType(), names[i].type);
            EXPECT_EQ (p->getId(), "M" + juce::String (i));
            EXPECT_EQ (names[i].index, -1);
        }

        EXPECT_EQ (f->createProcessor (names.size(), "None"), nullptr);
    }

    // Voice-start and envelope modulators get the factory's voice count.
    std::unique_ptr<Processor> velocity (voiceStart.createProcessor (1, "V"));
    std::unique_ptr<Processor> lfo (timeVariant.createProcessor (0, "L"));
    // Index 1 is Velocity and gets the 4 voices passed to its factory; index 0 of the time-variant
    // list is the LFO.
    EXPECT_EQ (velocity->getVoiceAmount(), 4);
    EXPECT_EQ (lfo->getVoiceAmount(), 1);
}

TEST_F (ModulationTest, EveryModulatorTheFactoriesBuildShowsTheIconOfItsKind)
{
    TestChainOwner owner (&mc, "Owner", 4);

    VoiceStartModulatorFactoryType voiceStart (4, Modulation::Gain, &owner);
    TimeVariantModulatorFactoryType timeVariant (Modulation::Gain, &owner);
    EnvelopeModulatorFactoryType envelopes (4, Modulation::Gain, &owner);

    const std::pair<FactoryType*, const char*> kinds[] = {
        { &voiceStart, "voice-start-modulator" }, { &timeVariant, "time-variant-modulator" }, { &envelopes, "envelope" } };

    for (const auto& [factory, icon] : kinds)
    {
        const auto expected = ChainBarPathFactory().createPath (icon);
        // Guards the comparison below: if the icon name gave an empty path, a modulator with an
        // empty icon would match it and pass.
        ASSERT_FALSE (expected.isEmpty()) << icon;

        for (int i = 0; i < factory->getTypeNames().size(); ++i)
        {
            std::unique_ptr<Processor> p (factory->createProcessor (i, "M"));
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->getIconPath().toString(), expected.toString()) << p->getType().toString();
        }
    }
}

TEST_F (ModulationTest, ChainFactoryCombinesTheFamilies)
{
    TestChainOwner owner (&mc, "Owner", 4);
    ModulatorChainFactoryType factory (4, Modulation::Pitch, &owner);

    // Copies the first list and appends the others, which fixes the order of the combined list:
    // voice-start, time-variant, envelopes.
    auto all = voiceStartTypes;
    all.insert (all.end(), timeVariantTypes.begin(), timeVariantTypes.end());
    all.insert (all.end(), envelopeTypes.begin(), envelopeTypes.end());
    EXPECT_EQ (typeIds (factory), all);
    EXPECT_EQ (factory.getTypeNames().size(), 27);

    // Indices run on across the families. The voice-start types take 0 to 8, so 9 is the first
    // time-variant type, the LFO.
    std::unique_ptr<Processor> lfo (factory.createProcessor (9, "LFO"));
    ASSERT_NE (lfo, nullptr);
    EXPECT_EQ (lfo->getType().toString(), "LFO");
    // The mode given to the combined factory reaches the modulators its family factories build.
    EXPECT_EQ (dynamic_cast<Modulator*> (lfo.get())->getModulation().getMode(), Modulation::Pitch);

    // The valid indices are 0 to 26. The case of -1 matters because getProcessorTypeIndex answers
    // it for an unknown type and callers pass that straight on.
    EXPECT_EQ (factory.createProcessor (27, "None"), nullptr);
    EXPECT_EQ (factory.createProcessor (-1, "None"), nullptr);
}

TEST_F (ModulationTest, ConstrainedTypesLeaveMenusButNotTheList)
{
    TestChainOwner owner (&mc, "Owner", 4);
    ModulatorChainFactoryType factory (4, Modulation::Gain, &owner);
    factory.setConstrainer (new NoGlobalEnvelopeConstrainer());

    EXPECT_EQ (factory.getConstrainer()->getDescription(), "No global modulators");
    // The refused type keeps its index, so the indices of the other types do not move, while the
    // number of processors drops from 27 to 26.
    EXPECT_NE (factory.getProcessorTypeIndex ("GlobalEnvelopeModulator"), -1);
    EXPECT_EQ (factory.getNumProcessors(), 26);
    // The constrainer set on the combined factory also applies in its family factories, which are
    // asked directly here.
    EXPECT_FALSE (factory.getEnvelopeFactory().allowType ("GlobalEnvelopeModulator"));
    EXPECT_TRUE (factory.getEnvelopeFactory().allowType ("AHDSR"));

    for (const auto& e : factory.getAllowedTypes())
        EXPECT_NE (e.type.toString(), "GlobalEnvelopeModulator");

    juce::PopupMenu menu;
    const int next = factory.fillPopupMenu (menu, 1);
    // The return value is the next free item id: starting at 1, the 26 allowed types move it to
    // 27. The refused envelope uses up no id, which leaves 10 of 11.
    EXPECT_EQ (next, 1 + 9 + 7 + 10);

    std::vector<std::string> subMenus;
    std::vector<int> sizes;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        subMenus.push_back (item.text.toStdString());
        // The -1 marks an item without a sub-menu and so differs from 0, a sub-menu that is there
        // but empty.
        sizes.push_back (item.subMenu != nullptr ? item.subMenu->getNumItems() : -1);
    }

    EXPECT_EQ (subMenus, (std::vector<std::string> { "VoiceStart", "TimeVariant", "Envelopes" }));
    EXPECT_EQ (sizes, (std::vector<int> { 9, 7, 10 }));
}

TEST_F (ModulationTest, MenuKeepsItsThreeSubMenusWhenOneIsEmpty)
{
    struct NoVoiceStarts : public FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier& t) override
        {
            // Allows a type exactly when it is not in the voice-start list, so one complete family
            // is refused and the other two stay untouched.
            return std::find (voiceStartTypes.begin(), voiceStartTypes.end(), t.toString().toStdString()) == voiceStartTypes.end();
        }

        juce::String getDescription() const override { return "No voice modulators"; }
    };

    TestChainOwner owner (&mc, "Owner", 4);
    ModulatorChainFactoryType factory (4, Modulation::Gain, &owner);
    factory.setConstrainer (new NoVoiceStarts());

    juce::PopupMenu menu;
    // The empty family adds nothing to the ids: 100 + 7 + 11 = 118.
    EXPECT_EQ (factory.fillPopupMenu (menu, 100), 100 + 7 + 11);

    std::vector<int> sizes;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        sizes.push_back (it.getItem().subMenu != nullptr ? it.getItem().subMenu->getNumItems() : -1);

    // The first entry is 0 and not -1: the sub-menu stays in its place without items, so the other
    // two keep their positions.
    EXPECT_EQ (sizes, (std::vector<int> { 0, 7, 11 }));
}

TEST_F (ModulationTest, AChainBuildsItsModulatorsInItsModeAndACombinedChainInGainMode)
{
    // A combined chain adds its modulators as offsets of their own; the modulators themselves
    // are built as gain modulators, whatever family they belong to.
    struct Case { Modulation::Mode chainMode, builtMode; };

    // Only the combined mode is translated; the other three reach the modulator unchanged.
    const Case cases[] = { { Modulation::Gain, Modulation::Gain },
                           { Modulation::Pitch, Modulation::Pitch },
                           { Modulation::Pan, Modulation::Pan },
                           { Modulation::Combined, Modulation::Gain } };

    for (const auto& c : cases)
    {
        TestChainOwner owner (&mc, "Owner", 4);
        owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, c.chainMode } });
        auto* factory = owner.chain (0).getFactoryType();

        // One type from each family, since each family has a factory of its own that must be given
        // the right mode.
        for (auto* type : { "Velocity", "LFO", "AHDSR" })
        {
            std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (type), type));
            auto* m = dynamic_cast<Modulator*> (p.get());
            ASSERT_NE (m, nullptr) << type;
            EXPECT_EQ (m->getModulation().getMode(), c.builtMode) << type << " in a chain of mode " << (int) c.chainMode;
        }
    }
}

TEST_F (ModulationTest, StoredChainWithEveryTypeRebuildsWithTheDefaults)
{
    TestChainOwner original (&mc, "Owner", 4);
    original.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });

    auto* factory = original.chain (0).getFactoryType();
    // A reference into the factory of the original chain. It is read until the end of the test, so
    // the original owner has to stay alive while the rebuilt chain is checked.
    const auto& types = factory->getTypeNames();

    // No position is given, and the checks below expect each modulator at the index it was added
    // with, so M0 to M26 follow the type list.
    for (int i = 0; i < types.size(); ++i)
        original.chain (0).getHandler()->add (factory->createProcessor (i, "M" + juce::String (i)), nullptr);

    ASSERT_EQ (original.chain (0).getNumChildProcessors(), 27);
    const auto stored = original.chain (0).storeAsValueTree();

    TestChainOwner rebuilt (&mc, "Owner", 4);
    rebuilt.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    rebuilt.chain (0).restoreFromValueTree (stored);

    auto& chain = rebuilt.chain (0);
    ASSERT_EQ (chain.getNumChildProcessors(), 27);

    for (int i = 0; i < 27; ++i)
    {
        auto* p = chain.getChildProcessor (i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getType(), types[i].type);
        EXPECT_EQ (p->getId(), "M" + juce::String (i));
        // The parent must be the rebuilt chain; it is set while restoring and cannot come from the
        // stored tree.
        EXPECT_EQ (p->getCachedParent(), &chain);

        // Every attribute reads as on a freshly built module of the type.
        std::unique_ptr<Processor> fresh (factory->createProcessor (i, "Fresh"));

        // Uses the attribute count of the fresh module, so a type without attributes passes this
        // loop without a check. The comparison allows a few rounding steps, as some values are
        // converted when they are stored or read.
        for (int a = 0; a < fresh->getNumAttributes(); ++a)
            EXPECT_FLOAT_EQ (p->getAttribute (a), fresh->getAttribute (a)) << types[i].type.toString() << " " << fresh->getAttributeId (a).toString();

        // The internal chains come back as well.
        EXPECT_EQ (p->getNumChildProcessors(), fresh->getNumChildProcessors()) << types[i].type.toString();
    }

    // Restoring all 27 types must not leave a message on the console.
    EXPECT_TRUE (takeConsoleMessages (mc).empty());
}

// Every value set here differs from the fresh one, for example FadeIn 250 instead of 1000 and
// Retrigger 0 instead of 1, so an attribute that is not stored or not restored shows up.
TEST_F (ModulationTest, StoredAttributesRoundTrip)
{
    TestChainOwner owner (&mc, "Owner", 4);
    owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    auto& chain = owner.chain (0);
    auto* factory = chain.getFactoryType();

    auto* lfo = factory->createProcessor (factory->getProcessorTypeIndex ("LFO"), "LFO");
    auto* ahdsr = factory->createProcessor (factory->getProcessorTypeIndex ("AHDSR"), "AHDSR");
    chain.getHandler()->add (lfo, nullptr);
    chain.getHandler()->add (ahdsr, nullptr);

    lfo->setAttribute (1, 250.0f, dispatch::dontDispatch);                 // FadeIn
    // Comes before the frequency, because TempoSync decides how Frequency is read: with it on, 11
    // is taken as a tempo index.
    lfo->setAttribute (4, 1.0f, dispatch::dontDispatch);                   // TempoSync
    lfo->setAttribute (0, 11.0f, dispatch::dontDispatch);                  // Frequency: tempo index
    ahdsr->setAttribute (3, -6.0f, dispatch::dontDispatch);                // AttackLevel in dB
    ahdsr->setAttribute (EnvelopeModulator::Retrigger, 0.0f, dispatch::dontDispatch);

    TestChainOwner other (&mc, "Owner", 4);
    other.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    other.chain (0).restoreFromValueTree (chain.storeAsValueTree());

    // The modulators come back in the order they were added, the LFO first.
    auto* restoredLfo = other.chain (0).getChildProcessor (0);
    auto* restoredAhdsr = other.chain (0).getChildProcessor (1);

    EXPECT_EQ (restoredLfo->getAttribute (1), 250.0f);
    EXPECT_EQ (restoredLfo->getAttribute (4), 1.0f);
    // Reads as 11 only if TempoSync has been restored too and the index was not taken for a
    // frequency on the way.
    EXPECT_EQ (restoredLfo->getAttribute (0), 11.0f);
    // The level is kept as a gain and converted back to decibels, so it matches within a tolerance
    // and not exactly.
    EXPECT_NEAR (restoredAhdsr->getAttribute (3), -6.0f, 1.0e-4f);
    EXPECT_EQ (restoredAhdsr->getAttribute (EnvelopeModulator::Retrigger), 0.0f);
}

} // namespace kobu::test
