/*
 * Builds layer objects from the children of the layer tree and takes them out again. A new child
 * passes through onLayerTreeChange to createLayer, which tests the limits, fills in default
 * properties, picks the roles, constructs the layer and has the layout rebuilt.
 * onLayerPropertyChange instead deletes the layers and runs createLayer over the whole tree. These
 * paths hold buildLock from start to end and take the write side of stateLock just while the layer
 * and role lists change. Failures are remembered per child in refusals, and lastResult carries the
 * outcome back to the caller.
 */
#include "modules/sampler/groups/ComplexGroupManager.h"

#include "modules/sampler/groups/ComplexGroupManagerHelpers.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/groups/ChokeLayer.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "modules/sampler/groups/CustomLayer.h"
#include "modules/sampler/groups/KeyswitchLayer.h"
#include "modules/sampler/groups/LegatoLayer.h"
#include "modules/sampler/groups/RRLayer.h"
#include "modules/sampler/groups/ReleaseTriggerLayer.h"
#include "modules/sampler/groups/TableFadeLayer.h"
#include "modules/sampler/groups/XFadeLayer.h"

/*  The layers: what a layer tree describes, and creating, deleting and giving roles to the layers. */

namespace kobu
{

//==============================================================================
const juce::StringArray& ComplexGroupManager::getLogicTypeNames()
{
    // The position of a name is its LogicType value: getLogicType returns the index, and
    // createLayer switches on it and casts it to the enum. Moving or inserting a name without
    // changing the enum would make stored types create other layers.
    static const juce::StringArray names { "Ignore", "Custom", "RR", "Keyswitch", "TableFade", "XFade", "Legato", "Release", "Choke" };
    return names;
}

int ComplexGroupManager::getLogicType (const juce::ValueTree& layerTree)
{
    // The comparison is case-sensitive, and a missing or unknown type gives -1, which callers must
    // handle before using it as an index.
    return getLogicTypeNames().indexOf (layerTree[GroupManagerIds::type].toString(), false);
}

juce::Identifier ComplexGroupManager::getLayerId (const juce::ValueTree& layerTree)
{
    const auto id = layerTree[GroupManagerIds::id].toString();

    // An explicit id wins over the type name. Two RR layers without ids both resolve to "RR", so
    // createLayer refuses the second as a duplicate.
    if (id.isNotEmpty())
        return juce::Identifier (id);

    const int type = getLogicType (layerTree);

    if (type >= 0)
        return juce::Identifier (getLogicTypeNames()[type]);

    // With neither an id nor a known type the identifier is invalid. createLayer skips the
    // duplicate test for it, so several such layers can exist side by side.
    return {};
}

juce::Result ComplexGroupManager::getLayerTokens (const juce::ValueTree& layerTree, ModulatorSampler* s, juce::StringArray& tokens)
{
    tokens.clear();

    // Legato ignores the tokens property and derives its tokens from the note ranges of the
    // sampler's sounds. Without a sampler the list stays empty and the result is still ok;
    // createLayer then collects the notes through forEachSound.
    if (getLogicType (layerTree) == Legato)
    {
        if (s == nullptr)
            return juce::Result::ok();

        juce::BigInteger notes;
        ModulatorSampler::SoundIterator it (*s);

        while (auto* sound = it.getNextSound())
            groupManagerHelpers::addNoteRange (notes, sound->getNoteRange());

        return groupManagerHelpers::legatoTokensFromNotes (notes, tokens);
    }

    // Duplicates go before trimming: " b" and "b " stay two tokens.
    auto parts = juce::StringArray::fromTokens (layerTree[GroupManagerIds::tokens].toString(), ",", "");
    parts.removeDuplicates (false);

    // Blank parts make no group: "a,,c" gives the two tokens "a" and "c".
    for (const auto& p : parts)
        if (p.trim().isNotEmpty())
            tokens.add (p.trim());

    return juce::Result::ok();
}

int ComplexGroupManager::getNumBitsForGroups (int numGroups) noexcept
{
    // Counts the bits needed to store any value from 0 to numGroups, not just numGroups different
    // values, because 0 has to fit beside the 1-based groups. So 3 groups take 2 bits, 4 take 3
    // and 255 take 8; zero or a negative number takes none.
    int bits = 0;

    while (numGroups > 0)
    {
        ++bits;
        numGroups >>= 1;
    }

    return bits;
}

uint8_t ComplexGroupManager::getSoundValue (const Layer& layer, std::uint64_t bitmask) noexcept
{
    // The ignore bit is tested before the value bits, so a sound that ignores the layer reports
    // ignoreValue whatever its value bits hold.
    if ((layer.flags & Ignorable) != 0 && (bitmask & layer.ignoreMask) != 0)
        return ignoreValue;

    // With a valueMask of 0x30 and a bitOffset of 4, the bitmask 0x25 is masked to 0x20 and
    // shifted to the value 2. The cast loses nothing as long as a layer has at most 255 groups, a
    // limit createLayer enforces.
    return (uint8_t) ((bitmask & layer.valueMask) >> layer.bitOffset);
}

ComplexGroupManager::Layer* ComplexGroupManager::getLayer (int index) const noexcept
{
    // The array's index operator returns null for an index out of range, and the functions that
    // take a layer index rely on that instead of checking it themselves.
    return layers[index];
}

ComplexGroupManager::Layer* ComplexGroupManager::getLayerById (const juce::Identifier& id) const noexcept
{
    for (auto* l : layers)
        if (l->groupId == id)
            return l;

    return nullptr;
}

//==============================================================================
juce::Result ComplexGroupManager::addLayer (const juce::ValueTree& layerTree)
{
    // Reset first so that an older failure can't be returned: the result of this append is what
    // onLayerTreeChange stores in lastResult while the child is being added.
    lastResult = juce::Result::ok();
    layersTree.appendChild (layerTree, nullptr);
    return lastResult;
}

void ComplexGroupManager::onLayerTreeChange (juce::ValueTree& child, bool wasAdded)
{
    const juce::ScopedLock bl (buildLock);

    if (wasAdded)
    {
        lastResult = createLayer (child);
        noteLayerCreation (child, lastResult);
        return;
    }

    // Passing an ok result just drops a refusal remembered for this child, so that a child taken
    // out of the tree leaves no stale entry behind.
    noteLayerCreation (child, juce::Result::ok());
    // Declared outside the locked block so that the layer outlives it: its destructor runs at the
    // reset below, when stateLock is free again.
    std::unique_ptr<Layer> removed;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);

        // The layer made from this child goes. A child that was refused made none: taking it
        // out must not take the layer of another child that has the same id.
        for (int i = 0; i < layers.size(); ++i)
        {
            if (layers.getUnchecked (i)->layerTree == child)
            {
                // The role lists hold plain pointers to layers owned by the main list. They are
                // cleared of this layer under the same write lock, so a reader holding the lock
                // can't meet a pointer to a layer that is gone.
                eventLayers.remove (layers.getUnchecked (i));
                voiceStartLayers.remove (layers.getUnchecked (i));
                gainLayers.remove (layers.getUnchecked (i));
                removed.reset (layers.removeAndReturn (i));
                break;
            }
        }
    }

    removed.reset();
    rebuildLayout();
}

// Must be called with buildLock held, as both callers do. Each refusal returns before the layer
// list is touched, so a failed call leaves the existing layers and the layout as they were.
juce::Result ComplexGroupManager::createLayer (const juce::ValueTree& constChild)
{
    using namespace GroupManagerIds;

    // Copying a ValueTree copies a handle to the same data, so the defaults written through this
    // non-const copy end up in the caller's tree.
    auto child = constChild;
    const auto id = getLayerId (child);
    const auto type = getLogicType (child);
    const auto name = id.isValid() ? id.toString() : juce::String ("(unnamed)");

    juce::StringArray layerTokens;
    auto r = getLayerTokens (child, sampler, layerTokens);

    if (r.failed())
        return r;

    // A generator other than a sampler names the legato notes of its own sounds.
    if (type == Legato && sampler == nullptr)
    {
        juce::BigInteger notes;
        forEachSound ([&notes] (SynthSoundWithBitmask& s) { groupManagerHelpers::addNoteRange (notes, s.getNoteRange()); });

        if (const auto r = groupManagerHelpers::legatoTokensFromNotes (notes, layerTokens); r.failed())
            return r;
    }

    int flags = 0;

    if ((bool) child[ignorable])  flags |= Ignorable;
    if ((bool) child[cached])     flags |= Cached;
    if ((bool) child[purgable])   flags |= Purgable;

    if ((flags & Ignorable) != 0 && (flags & Cached) != 0)
        return juce::Result::fail ("Can't bypass & cache groups");

    if (id.isValid() && getLayerById (id) != nullptr)
        return juce::Result::fail ("Group ID already exists");

    if (type == Legato && (flags & Purgable) != 0)
        return juce::Result::fail ("Legato intervals should not be purgable");

    // The refusals below keep the manager from silently dropping a layer's bits or roles.
    if (layerTokens.size() > 255)
        return juce::Result::fail ("Layer " + name + " has " + juce::String (layerTokens.size()) + " groups (at most 255)");

    if (layers.size() >= maxNumLayers)
        return juce::Result::fail ("Layer " + name + " exceeds the limit of " + juce::String (maxNumLayers) + " layers");

    // Totals what the existing layers occupy in the 64-bit mask. An ignorable layer needs one bit
    // more than its groups: 12 groups take 4 bits, or 5 when ignorable.
    int usedBits = 0;
    int numIgnorable = 0;

    for (auto* l : layers)
    {
        usedBits += getNumBitsForGroups (l->numGroups) + (l->hasFlag (Ignorable) ? 1 : 0);
        numIgnorable += l->hasFlag (Ignorable) ? 1 : 0;
    }

    // A legato layer has one group per note from its first to its last note.
    const int numNewGroups = (type == Legato && ! layerTokens.isEmpty())
                               ? layerTokens[layerTokens.size() - 1].getIntValue() - layerTokens[0].getIntValue() + 1
                               : layerTokens.size();

    // Legato notes 36, 40 and 48 count as 48 - 36 + 1 = 13 groups, which need 4 bits although
    // there are three tokens. With 60 bits in use the layer just fits, but an ignorable one would
    // need 65 and is refused.
    if (usedBits + getNumBitsForGroups (numNewGroups) + ((flags & Ignorable) != 0 ? 1 : 0) > 64)
        return juce::Result::fail ("Layer " + name + " does not fit into the 64 bits of the group bitmask");

    if ((flags & Ignorable) != 0 && numIgnorable >= maxIgnorableLayers)
        return juce::Result::fail ("Layer " + name + " exceeds the limit of " + juce::String (maxIgnorableLayers) + " ignorable layers");

    // Writes a value only where the tree has none, so stored settings survive. It runs before the
    // layer is constructed, which lets the constructor find the properties in place.
    auto setDefault = [&child] (const juce::Identifier& prop, const juce::var& value)
    {
        if (! child.hasProperty (prop))
            child.setProperty (prop, value, nullptr);
    };

    int roleFlags = 0;

    switch (type)
    {
        case Custom:
            setDefault (gainMod, false);
            setDefault (fadeTime, 50.0);
            setDefault (groupStart, false);
            // Custom is the one type whose roles depend on properties. They can change later
            // through setLayerRole, while the roles of the other types are fixed here.
            roleFlags = ((bool) child[gainMod] ? GainLayer : 0) | ((bool) child[groupStart] ? VoiceStartLayer : 0);
            break;
        case RR:        roleFlags = EventLayer | VoiceStartLayer; break;
        case Keyswitch: roleFlags = EventLayer; break;
        case XFade:
            setDefault (fadeTime, 50.0);
            setDefault (slotIndex, 1);
            setDefault (fader, "Linear");
            setDefault (sourceType, "Midi CC");
            roleFlags = EventLayer | GainLayer;
            break;
        case Legato:    roleFlags = EventLayer | VoiceStartLayer; break;
        case Release:
            setDefault (matchGain, false);
            setDefault (fadeTime, 50.0);
            setDefault (accuracy, 1.0);
            roleFlags = EventLayer | VoiceStartLayer;
            break;
        case Choke:
            setDefault (fadeTime, 50.0);
            roleFlags = EventLayer | VoiceStartLayer;
            break;
        default: break;
    }

    const std::pair<int, const char*> roles[] = { { EventLayer, "handle events" },
                                                  { VoiceStartLayer, "take part in voice starts" },
                                                  { GainLayer, "modulate the gain" } };

    for (const auto& [flag, text] : roles)
    {
        if ((roleFlags & flag) == 0)
            continue;

        // Roles are counted by the flags of the existing layers. Refusing here, before
        // construction, keeps a layer from carrying a role flag without a place in the role's
        // list.
        int count = 0;

        for (auto* l : layers)
            count += l->hasFlag (flag) ? 1 : 0;

        if (count >= maxLayersPerRole)
            return juce::Result::fail ("Layer " + name + ": no more than " + juce::String (maxLayersPerRole) + " layers can " + text);
    }

    flags |= roleFlags;
    std::unique_ptr<Layer> layer;

    switch (type)
    {
        case Custom:    layer = std::make_unique<CustomLayer> (*this, child, id, layerTokens, flags); break;
        case RR:        layer = std::make_unique<RRLayer> (child, id, layerTokens, flags); break;
        case Keyswitch: layer = std::make_unique<KeyswitchLayer> (*this, child, id, layerTokens, flags); break;
        case TableFade: layer = std::make_unique<TableFadeLayer> (child, id, layerTokens, flags); break;
        case XFade:     layer = std::make_unique<XFadeLayer> (*this, child, id, layerTokens, flags); break;
        case Legato:    layer = std::make_unique<LegatoLayer> (*this, child, id, layerTokens, flags); break;
        case Release:   layer = std::make_unique<ReleaseTriggerLayer> (*this, child, id, layerTokens, flags); break;
        case Choke:     layer = std::make_unique<ChokeLayer> (*this, child, id, layerTokens, flags); break;
        default:        layer = std::make_unique<Layer> (child, id, (LogicType) juce::jmax (0, type), layerTokens, flags); break;
    }

    // An unknown type is -1, which was raised to 0 for the constructor; the real state is put in
    // afterwards so that the layer isn't taken for one of type "Ignore".
    if (type < 0)
        layer->logicType = Undefined;

    // A table fade relies on the sampler's own group crossfade, so that is switched on and given
    // the same number of groups. Both attributes are set before the layer joins the list.
    if (type == TableFade && sampler != nullptr)
    {
        sampler->setAttribute (ModulatorSampler::CrossfadeGroups, 1.0f, dispatch::dispatchSync);
        sampler->setAttribute (ModulatorSampler::RRGroupAmount, (float) layer->numGroups, dispatch::dispatchSync);
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
        // Ownership passes to the list here. The write lock covers this step alone, since
        // construction and the layout rebuild are too long to keep readers waiting.
        layers.add (layer.release());
    }

    rebuildLayout();
    return juce::Result::ok();
}

void ComplexGroupManager::onLayerPropertyChange()
{
    const juce::ScopedLock bl (buildLock);
    // Every layer is replaced, including those whose properties didn't change, so a Layer pointer
    // obtained earlier must not be used after this call.
    deleteAllLayers();

    auto result = juce::Result::ok();

    {
        ScopedUpdateDelayer sud (*this);

        // A child that cannot be made is left out (and remembered); the ones after it are
        // still made, as when a map brings its layers.
        for (int i = 0; i < layersTree.getNumChildren(); ++i)
        {
            const auto child = layersTree.getChild (i);
            const auto r = createLayer (child);
            noteLayerCreation (child, r);

            // Keeps the first failure for lastResult; later ones can still be found in refusals.
            if (r.failed() && result.wasOk())
                result = r;
        }
    }

    lastResult = result;
}

void ComplexGroupManager::noteLayerCreation (const juce::ValueTree& child, const juce::Result& result)
{
    // Removing the child's old entry first keeps at most one refusal per child, with the latest
    // message.
    refusals.removeIf ([&child] (const Refusal& r) { return r.child == child; });

    if (result.failed())
        refusals.add ({ child, result.getErrorMessage() });
}

void ComplexGroupManager::deleteAllLayers()
{
    juce::OwnedArray<Layer> old;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
        eventLayers.clear();
        voiceStartLayers.clear();
        gainLayers.clear();
        // The layers move to a local array in the same locked step that empties the role lists, so
        // no reader sees one without the other.
        old.swapWith (layers);
    }

    // Deleted outside the lock, the last one first.
    while (! old.isEmpty())
        old.removeLast();
}

juce::Result ComplexGroupManager::setLayerRole (Layer& layer, int roleFlag, bool shouldHaveRole)
{
    auto* list = roleFlag == VoiceStartLayer ? &voiceStartLayers
               : roleFlag == GainLayer      ? &gainLayers
               : roleFlag == EventLayer     ? &eventLayers
                                            : nullptr;

    if (list == nullptr)
        return juce::Result::fail ("Unknown layer role");

    // buildLock is taken before stateLock, the order used throughout; taking them the other way
    // round could deadlock with a build in progress.
    const juce::ScopedLock bl (buildLock);
    ReadWriteSpinLock::ScopedWriteLock sl (stateLock);

    if (! shouldHaveRole)
    {
        layer.flags &= ~roleFlag;
        list->remove (&layer);
        return juce::Result::ok();
    }

    // A layer that isn't in the list, such as one still being constructed, gets just the flag. Its
    // pointer must not enter a role list that could outlive it.
    if (! layers.contains (&layer))
    {
        layer.flags |= roleFlag;
        return juce::Result::ok();
    }

    // The flag is set only after the list has accepted the layer, so a full list leaves the flag
    // unchanged.
    if (! list->add (&layer))
        return juce::Result::fail ("Layer " + layer.groupId.toString() + ": no more than "
                                   + juce::String (maxLayersPerRole) + " layers can have this role");

    layer.flags |= roleFlag;
    return juce::Result::ok();
}

} // namespace kobu
