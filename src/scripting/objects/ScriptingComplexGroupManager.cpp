/*
 * Gives scripts control over a sampler's layered groups by translating script arguments into calls
 * on its ScriptableGroupManager. Methods that need the manager fetch it anew through the weakly
 * held sampler, and toGroupValue() and resolveLayer() convert groups and layer names on the way.
 * Two calls build on earlier ones: isNoteNumberMapped() reads the map that createNoteMap() stored,
 * and getCurrentPeak() expects setEnableGainTracking() for the same layer and group. Misuse is
 * noted by diagnose(), which keeps the latest text and does not itself end the calling method,
 * while a property change that the manager refuses is thrown as a juce::String.
 */
#include "scripting/objects/ScriptingComplexGroupManager.h"

#include "core/modules/Processor.h"
#include "core/synth/ScriptableSampler.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked: it relies on the wrappers being registered by this class's own
    // constructor, so the object they receive is of this type.
    ScriptingComplexGroupManager& groupManagerOf (ApiClass* o) noexcept   { return static_cast<ScriptingComplexGroupManager&> (*o); }
    juce::var noGroupManagerResult()                                    { return juce::var::undefined(); }

    const juce::Identifier groupManagerMatrixStringId ("matrixString");
    const juce::Identifier groupManagerTokensId ("tokens");

    /** "X" for the ignore value, a digit for 0..9, nothing else. */
    juce::String matrixTextFromArray (const juce::Array<juce::var>& values)
    {
        juce::String text;

        for (const auto& v : values)
        {
            const int n = (int) v;

            // The ignore value, 255, has to be tested apart from the digits, as one character
            // stands for one entry. Other numbers add no character, so the entries after them move
            // up: [0, 255, 12, 3] becomes "0X3".
            if (n == (int) ScriptableGroupManager::ignoreValue)
                text << 'X';
            else if (n >= 0 && n <= 9)
                text << juce::String (n);
        }

        return text;
    }

    // The reverse of matrixTextFromArray: "0X3" becomes [0, 255, 3]. Characters other than a
    // capital X and the digits are skipped, so separators in the text do no harm.
    juce::var matrixArrayFromText (const juce::String& text)
    {
        juce::Array<juce::var> values;

        for (auto c : text)
        {
            if (c == 'X')
                values.add ((int) ScriptableGroupManager::ignoreValue);
            else if (c >= '0' && c <= '9')
                values.add ((int) (c - '0'));
        }

        return values;
    }
}

//==============================================================================
ScriptingComplexGroupManager::GroupCallback::GroupCallback (ScriptingComplexGroupManager& owner, const juce::var& function)
    : callback (owner.getScriptProcessor(), &owner, function, 1)
{
    // The source is registered with the owning script object, under the name by which this
    // callback is known.
    callback.registerAsCallbackSource (&owner, "groupStartCallback");
}

// The group value is turned back into the script's 0-based number, the reverse of toGroupValue():
// 3 arrives in the script as 2, while 255 stays 255 so that it can be compared with IgnoreFlag.
void ScriptingComplexGroupManager::GroupCallback::onGroupStart (uint8_t, uint8_t groupValue)
{
    // Runs where the custom layer handles the note: at once, without a lock of ours.
    argument = groupValue == ScriptableGroupManager::ignoreValue ? (int) groupValue : (int) groupValue - 1;
    // The argument lives in a member, and the synchronous call reads it through a pointer before
    // this method returns.
    callback.callSync (&argument, 1);
}

//==============================================================================
ScriptingComplexGroupManager::ScriptingComplexGroupManager (ProcessorWithScriptingContent* processor, Processor* s)
    : ConstScriptingObject (processor, 1),
      sampler (dynamic_cast<ScriptableSampler*> (s) != nullptr ? s : nullptr)
{
    // Scripts pass this constant as a group; toGroupValue() recognises it and leaves it unshifted.
    addConstant ("IgnoreFlag", (int) ScriptableGroupManager::ignoreValue);

    // Wrappers pass the layer as a var where the method accepts an id or an index, and cast it to
    // int where only an index is accepted. Setters return undefined to the script.
    registerMethod2 ("getLayerProperty", [] (ApiClass* o, V l, V p) { return groupManagerOf (o).getLayerProperty (l, p.toString()); });
    registerMethod3 ("setLayerProperty", [] (ApiClass* o, V l, V p, V v) { groupManagerOf (o).setLayerProperty (l, p.toString(), v); return noGroupManagerResult(); });
    registerMethod1 ("getLayerIndex", [] (ApiClass* o, V id) { return juce::var (groupManagerOf (o).getLayerIndex (id)); });
    registerMethod1 ("getNumGroupsInLayer", [] (ApiClass* o, V i) { return juce::var (groupManagerOf (o).getNumGroupsInLayer ((int) i)); });
    registerMethod2 ("setActiveGroup", [] (ApiClass* o, V i, V g) { groupManagerOf (o).setActiveGroup ((int) i, (int) g); return noGroupManagerResult(); });
    registerMethod1 ("createNoteMap", [] (ApiClass* o, V l) { groupManagerOf (o).createNoteMap (l); return noGroupManagerResult(); });
    registerMethod2 ("isNoteNumberMapped", [] (ApiClass* o, V i, V n) { return juce::var (groupManagerOf (o).isNoteNumberMapped ((int) i, (int) n)); });
    registerMethod3 ("setEnableGainTracking", [] (ApiClass* o, V l, V g, V e) { groupManagerOf (o).setEnableGainTracking (l, (int) g, (bool) e); return noGroupManagerResult(); });
    registerMethod3 ("getCurrentPeak", [] (ApiClass* o, V i, V g, V e) { return juce::var (groupManagerOf (o).getCurrentPeak ((int) i, (int) g, (int) e)); });
    registerMethod2 ("registerGroupStartCallback", [] (ApiClass* o, V l, V f) { groupManagerOf (o).registerGroupStartCallback (l, f); return noGroupManagerResult(); });
    registerMethod3 ("delayGroupEvent", [] (ApiClass* o, V i, V g, V d) { groupManagerOf (o).delayGroupEvent ((int) i, (int) g, (double) d); return noGroupManagerResult(); });
    registerMethod4 ("fadeInGroupEvent", [] (ApiClass* o, V i, V g, V t, V db) { groupManagerOf (o).fadeInGroupEvent ((int) i, (int) g, (double) t, (double) db); return noGroupManagerResult(); });
    registerMethod3 ("setFixedGroupEventLength", [] (ApiClass* o, V i, V g, V n) { groupManagerOf (o).setFixedGroupEventLength ((int) i, (int) g, (double) n); return noGroupManagerResult(); });
    registerMethod3 ("addGroupEventStartOffset", [] (ApiClass* o, V i, V g, V n) { groupManagerOf (o).addGroupEventStartOffset ((int) i, (int) g, (double) n); return noGroupManagerResult(); });
    registerMethod3 ("fadeOutGroupEvent", [] (ApiClass* o, V i, V g, V t) { groupManagerOf (o).fadeOutGroupEvent ((int) i, (int) g, (double) t); return noGroupManagerResult(); });
    registerMethod3 ("setGroupVolume", [] (ApiClass* o, V i, V g, V v) { groupManagerOf (o).setGroupVolume ((int) i, (int) g, (double) v); return noGroupManagerResult(); });
}

ScriptingComplexGroupManager::~ScriptingComplexGroupManager() = default;

juce::Identifier ScriptingComplexGroupManager::getObjectName() const
{
    static const juce::Identifier id ("ComplexGroupManager");
    return id;
}

// A function-local static builds the list once, on first use, and makes the returned reference
// valid for later calls. checkPropertyName() compares against it.
const juce::Array<juce::Identifier>& ScriptingComplexGroupManager::getLayerPropertyIds()
{
    static const juce::Array<juce::Identifier> ids
    {
        "type", "colour", "id", "folded", "tokens", "ignorable", "cached", "purgable", "fader", "slotIndex",
        "sourceType", "matrixString", "isChromatic", "matchGain", "accuracy", "fadeTime"
    };

    return ids;
}

//==============================================================================
ScriptableGroupManager* ScriptingComplexGroupManager::getManager() const noexcept
{
    auto* s = dynamic_cast<ScriptableSampler*> (sampler.get());
    return s != nullptr ? s->getScriptableGroupManager() : nullptr;
}

// Group values are one higher than script groups, which leaves 0 free of any 0-based group: group
// 0 becomes 1 and group 2 becomes 3. The ignore value must not be shifted, since 255 + 1 would
// wrap to 0 in a uint8_t.
uint8_t ScriptingComplexGroupManager::toGroupValue (int group) noexcept
{
    return group == (int) ScriptableGroupManager::ignoreValue ? ScriptableGroupManager::ignoreValue : (uint8_t) (group + 1);
}

// A string is compared with the layer ids, and the first match wins. Otherwise only an integer var
// within 0 to getNumLayers() - 1 is accepted; a double such as 1.0 ends at the diagnostic below.
int ScriptingComplexGroupManager::resolveLayer (const juce::var& layer) const
{
    if (auto* m = getManager())
    {
        if (layer.isString())
        {
            const auto id = layer.toString();

            for (int i = 0; i < m->getNumLayers(); ++i)
                if (m->getLayerIdAt (i).toString() == id)
                    return i;

            return -1;
        }

        if ((layer.isInt() || layer.isInt64()) && juce::isPositiveAndBelow ((int) layer, m->getNumLayers()))
            return (int) layer;
    }

    // Reached for an index that is out of range or of another type, and also when there is no
    // manager to ask.
    diagnose ("Illegal layer index " + layer.toString());
    return -1;
}

void ScriptingComplexGroupManager::checkPropertyName (const juce::String& property) const
{
    // The empty test comes first because a juce::Identifier must not be built from an empty
    // string. An unknown name is only noted here, and the caller carries on with it.
    if (property.isEmpty() || ! getLayerPropertyIds().contains (juce::Identifier (property)))
        diagnose ("Illegal property " + property);
}

//==============================================================================
juce::var ScriptingComplexGroupManager::getLayerProperty (const juce::var& layer, const juce::String& property) const
{
    const int index = resolveLayer (layer);

    if (index == -1)
        return {};

    checkPropertyName (property);

    // resolveLayer() returns just an index, so the manager is fetched and tested again before it
    // is used.
    auto* m = getManager();

    if (m == nullptr)
        return {};

    const auto tree = m->getLayerTreeAt (index);

    // The layer tree holds the matrix as text, while scripts work with an array of numbers, so it
    // is converted on the way out; setLayerProperty() converts it back.
    if (property == groupManagerMatrixStringId.toString())
        return matrixArrayFromText (tree[groupManagerMatrixStringId].toString());

    // Tokens are read through the manager as a list and not as the raw text property, so the
    // script gets an array with one entry per token.
    if (property == groupManagerTokensId.toString())
    {
        juce::Array<juce::var> list;

        for (const auto& t : m->getLayerTokensAt (index))
            list.add (t);

        return list;
    }

    // Guards the Identifier below, which needs a name that is not empty.
    if (property.isEmpty())
        return {};

    return tree[juce::Identifier (property)];
}

void ScriptingComplexGroupManager::setLayerProperty (const juce::var& layer, const juce::String& property, const juce::var& value)
{
    const int index = resolveLayer (layer);

    if (index == -1)
        return;

    checkPropertyName (property);

    if (property.isEmpty())
        return;

    juce::var toStore = value;

    // Only arrays for matrixString and tokens are rewritten as text. A string for either one, and
    // a value for another property, is passed on unchanged.
    if (auto* list = value.getArray())
    {
        if (property == groupManagerMatrixStringId.toString())
        {
            toStore = matrixTextFromArray (*list);
        }
        else if (property == groupManagerTokensId.toString())
        {
            juce::String text;

            // Each token is followed by a comma, the last one included: ["a", "b"] becomes "a,b,".
            for (const auto& t : *list)
                text << t.toString() << ',';

            toStore = text;
        }
    }

    auto* m = getManager();

    if (m == nullptr)
        return;

    // A change that would cost a layer is taken back, and the script hears why.
    if (const auto r = m->setLayerProperty (index, juce::Identifier (property), toStore); r.failed())
        throw r.getErrorMessage();
}

// Unlike resolveLayer(), this compares the text form of whatever is passed with the ids, so the
// number 1 looks for a layer whose id is "1". An unknown id gives -1 without a diagnostic, which
// lets scripts use it to test for a layer.
int ScriptingComplexGroupManager::getLayerIndex (const juce::var& layerId) const
{
    if (auto* m = getManager())
    {
        const auto id = layerId.toString();

        for (int i = 0; i < m->getNumLayers(); ++i)
            if (m->getLayerIdAt (i).toString() == id)
                return i;
    }

    return -1;
}

int ScriptingComplexGroupManager::getNumGroupsInLayer (int layerIndex) const
{
    auto* m = getManager();
    return m != nullptr ? m->getNumGroupsAt ((uint8_t) layerIndex) : 0;
}

void ScriptingComplexGroupManager::setActiveGroup (int layerIndex, int group)
{
    if (group == (int) ScriptableGroupManager::ignoreValue)
        diagnose ("cannot use IgnoreFlag here");

    if (auto* m = getManager())
    {
        // A negative index wraps when narrowed: -1 becomes 255, which the comparison below then
        // rejects for ordinary layer counts.
        const auto index = (uint8_t) layerIndex;

        if ((int) index < m->getNumLayers())
            m->setLayerValue (index, toGroupValue (group), juce::sendNotificationAsync);
    }
}

//==============================================================================
void ScriptingComplexGroupManager::createNoteMap (const juce::var& layer)
{
    const int index = resolveLayer (layer);

    if (index == -1)
        return;

    auto* m = getManager();

    if (m == nullptr)
        return;

    // The map is a snapshot taken at this call. Later changes to the layer's sounds show up only
    // after another createNoteMap(), which replaces the stored map.
    NoteMap map;
    // addNotesOfLayer() fills the notes and reports whether it found any, so the flag is its
    // negation.
    map.empty = ! m->addNotesOfLayer (index, map.notes);
    noteMaps[(uint8_t) index] = map;
}

bool ScriptingComplexGroupManager::isNoteNumberMapped (int layerIndex, int noteNumber) const
{
    // Looked up with find() and not with operator[], which would insert an empty map and hide that
    // createNoteMap() was not called; it is also unavailable in a const method.
    const auto found = noteMaps.find ((uint8_t) layerIndex);

    if (found == noteMaps.end())
    {
        diagnose ("You need to call createNoteMap() with the given layer index before using this method");
        return false;
    }

    // Notes outside 0..127 count as unmapped and are turned away before the bit is read.
    if (! juce::isPositiveAndBelow (noteNumber, 128) || found->second.empty)
        return false;

    return found->second.notes[noteNumber];
}

//==============================================================================
void ScriptingComplexGroupManager::setEnableGainTracking (const juce::var& layer, int group, bool shouldBeEnabled)
{
    if (group == (int) ScriptableGroupManager::ignoreValue)
        diagnose ("Can't use this function with the ignore flag");

    const auto groupValue = toGroupValue (group);
    const int index = resolveLayer (layer);

    if (index == -1)
        return;

    // The pair is stored in converted form, layer 0 with group 2 as {0, 3}, because
    // getCurrentPeak() searches with the same conversion.
    gainTrackingPairs.add ({ (uint8_t) index, groupValue });

    if (auto* m = getManager())
        m->setGainTracking (index, groupValue, shouldBeEnabled);
}

double ScriptingComplexGroupManager::getCurrentPeak (int layerIndex, int group, int eventId) const
{
    const auto index = (uint8_t) layerIndex;
    const auto groupValue = toGroupValue (group);

    if (! gainTrackingPairs.contains ({ index, groupValue }))
        diagnose ("You must call setEnableGainTracking with a matching layer & group index");

    // The peak is asked for even after the diagnostic above, and is 0.0 when there is no manager.
    auto* m = getManager();
    return m != nullptr ? m->getTrackedPeak (index, groupValue, eventId) : 0.0;
}

//==============================================================================
void ScriptingComplexGroupManager::registerGroupStartCallback (const juce::var& layer, const juce::var& function)
{
    const int index = resolveLayer (layer);
    // Anything that is not a callable script object yields null here and is ignored without a
    // diagnostic.
    auto* callable = dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject());

    if (callable == nullptr)
        return;

    // The callback runs synchronously while a note is being handled, which is why the function
    // should be safe for realtime use.
    if (! callable->isRealtimeSafe())
        diagnose ("This function only works with callable objects that are realtime safe");

    // Registering again adds another callback and does not replace the earlier one; all of them
    // stay in groupCallbacks until this object is destroyed.
    auto* newCallback = groupCallbacks.add (new GroupCallback (*this, function));

    if (auto* m = getManager())
        m->registerGroupStartCallback (index, newCallback);
}

//==============================================================================
void ScriptingComplexGroupManager::setStartValue (int valueIndex, double value, int layerIndex, int group)
{
    if (auto* m = getManager())
        m->setGroupStartValue (value, valueIndex, (uint8_t) layerIndex, toGroupValue (group));
}

// The delay is passed on without a unit conversion, unlike the fade times, which arrive in
// milliseconds and are scaled.
void ScriptingComplexGroupManager::delayGroupEvent (int layerIndex, int group, double delay)
{
    setStartValue (ScriptableGroupManager::DelayIndex, delay, layerIndex, group);
}

void ScriptingComplexGroupManager::setFixedGroupEventLength (int layerIndex, int group, double length)
{
    setStartValue (ScriptableGroupManager::FixedLengthIndex, length, layerIndex, group);
}

void ScriptingComplexGroupManager::addGroupEventStartOffset (int layerIndex, int group, double offset)
{
    setStartValue (ScriptableGroupManager::StartOffsetIndex, offset, layerIndex, group);
}

// Stores two start values for the same group, a time and a gain. For 200 ms and -6 dB these are
// 0.2 and 10^(-0.3), about 0.501, before toStoredStartGain() encodes the gain.
void ScriptingComplexGroupManager::fadeInGroupEvent (int layerIndex, int group, double milliseconds, double targetGainDb)
{
    // -100 dB and below is silence, which the start values keep apart from unity.
    const double gain = targetGainDb > -100.0 ? std::pow (10.0, targetGainDb * 0.05) : 0.0;

    setStartValue (ScriptableGroupManager::FadeInIndex, milliseconds * 0.001, layerIndex, group);
    setStartValue (ScriptableGroupManager::GainIndex, ScriptableGroupManager::toStoredStartGain (gain), layerIndex, group);
}

// Acts on the manager directly and not through setStartValue(), since it concerns voices that
// already play. Milliseconds become seconds: 500 is passed as 0.5.
void ScriptingComplexGroupManager::fadeOutGroupEvent (int layerIndex, int group, double milliseconds)
{
    if (auto* m = getManager())
        m->fadeOutGroupVoices ((uint8_t) layerIndex, toGroupValue (group), milliseconds * 0.001);
}

// The factor is passed on as it is, whereas fadeInGroupEvent() takes decibels and converts them.
void ScriptingComplexGroupManager::setGroupVolume (int layerIndex, int group, double gainFactor)
{
    if (auto* m = getManager())
        m->setCustomLayerGroupGain ((uint8_t) layerIndex, group + 1, (float) gainFactor);
}

} // namespace kobu::ScriptingObjects
