/*
 * Keeps a slider's properties, value range and modulation links, and gives scripts the methods to
 * change them. The constructor enters the defaults, applies stored properties and then registers
 * the methods. Later property writes arrive at setScriptObjectPropertyWithChangeMessage(), which
 * hands those that need extra work to the slider's own code and the rest to the base class. The
 * property store is the shared state: the setters and the conversions to and from 0 to 1 read
 * minimum, maximum, step and middle back from it. The two ends of a range slider are kept outside
 * it, in their own fields.
 */
#include "scripting/components/ScriptSlider.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/Modulator.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ModulationQuery.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "scripting/components/ScriptSliderMatrixCableConnection.h"
#include "scripting/components/ScriptSliderMultiMatrixModulatorConnection.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingApi
{

// The names of the methods and properties, made once.
namespace sliderLiterals
{
    // juce::Identifier pools its text, so an identifier made here equals one made from the same
    // text in sliderId(). The constructor relies on this: it enters defaults under these names and
    // looks properties up under the others.
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier mode ("mode");
    const juce::Identifier style ("style");
    const juce::Identifier middlePosition ("middlePosition");
    const juce::Identifier stepSize ("stepSize");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier suffix ("suffix");
    const juce::Identifier filmstripImage ("filmstripImage");
    const juce::Identifier numStrips ("numStrips");
    const juce::Identifier isVertical ("isVertical");
    const juce::Identifier scaleFactor ("scaleFactor");
    const juce::Identifier mouseSensitivity ("mouseSensitivity");
    const juce::Identifier dragDirection ("dragDirection");
    const juce::Identifier showValuePopup ("showValuePopup");
    const juce::Identifier showTextBox ("showTextBox");
    const juce::Identifier scrollWheel ("scrollWheel");
    const juce::Identifier enableMidiLearn ("enableMidiLearn");
    const juce::Identifier sendValueOnDrag ("sendValueOnDrag");
    const juce::Identifier matrixTargetId ("matrixTargetId");
    const juce::Identifier setValuePopupFunction ("setValuePopupFunction");
    const juce::Identifier setMidPoint ("setMidPoint");
    const juce::Identifier setRange ("setRange");
    const juce::Identifier setMode ("setMode");
    const juce::Identifier setStyle ("setStyle");
    const juce::Identifier setMinValue ("setMinValue");
    const juce::Identifier setMaxValue ("setMaxValue");
    const juce::Identifier getMinValue ("getMinValue");
    const juce::Identifier getMaxValue ("getMaxValue");
    const juce::Identifier contains ("contains");
    const juce::Identifier createModifiers ("createModifiers");
    const juce::Identifier connectToModulatedParameter ("connectToModulatedParameter");
    const juce::Identifier setModifiers ("setModifiers");
    const juce::Identifier isPluginParameter ("isPluginParameter");
} // namespace sliderLiterals

using ScriptSlider = Content::ScriptSlider;

namespace
{
    // Turns a property index into its identifier by counting from mode, so mode + 2 gives
    // "stepSize". The index has to lie from mode up to, but not including, numSliderProperties,
    // and nothing checks it at run time.
    const juce::Identifier& sliderId (int index)
    {
        static const juce::Identifier list[] = {
            "mode", "style", "stepSize", "middlePosition", "suffix", "filmstripImage", "numStrips",
            "isVertical", "scaleFactor", "mouseSensitivity", "dragDirection", "showValuePopup",
            "showTextBox", "scrollWheel", "enableMidiLearn", "sendValueOnDrag", "matrixTargetId"
        };

        // Catches an entry that was added to the enum or the list alone. It compares the counts,
        // not the order, so the order must be kept by hand.
        static_assert (std::size (list) == (size_t) (ScriptSlider::numSliderProperties - ScriptSlider::mode));
        return list[index - ScriptSlider::mode];
    }

    const juce::Identifier minId ("min"), maxId ("max"), defaultValueId ("defaultValue"), parameterIdId ("parameterId");

    /** A number through a float: zero, subnormal, infinite and NaN values become 0. */
    double throughFloat (double v) noexcept
    {
        // The round trip gives the value float precision: 0.1 comes back as about 0.1000000015. A
        // value such as 1e-40, too small for a normal float, becomes 0, while ordinary negative
        // numbers pass.
        const auto f = (float) v;
        return std::fpclassify (f) == FP_NORMAL ? (double) f : 0.0;
    }

    // Makes a range whose halfway position lands on centre, which must lie strictly between start
    // and end, as the skew comes from a logarithm of its relative position. For 0 to 20000 with
    // centre 1000 that position is 0.05 and the skew is log 0.5 / log 0.05, about 0.231.
    juce::NormalisableRange<double> withCentre (double start, double end, double interval, double centre)
    {
        juce::NormalisableRange<double> r (start, end, interval);
        r.setSkewForCentre (centre);
        return r;
    }

    // Shared cast for the registered methods. The function is called before this returns, so the
    // lambdas passed in may capture the script's arguments by reference. An object that is not a
    // slider gives a void var.
    template <typename Fn>
    juce::var onSlider (ApiClass* o, Fn&& fn)
    {
        if (auto* s = dynamic_cast<ScriptSlider*> (o))
            return fn (*s);

        return {};
    }
} // namespace

//==============================================================================
ScriptSlider::ModifierObject::ModifierObject (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 13)
{
    // The first five constants are action names whose value is their own text. A script passes one
    // to setModifiers(), where it becomes the key of the setting.
    addConstant ("TextInput", "TextInput");
    addConstant ("FineTune", "FineTune");
    addConstant ("ResetToDefault", "ResetToDefault");
    addConstant ("ContextMenu", "ContextMenu");
    addConstant ("ScaleModulation", "ScaleModulation");
    // The flags other than this one are single, different bits, so a script can combine them:
    // shiftDown with rightClick is 1 + 32 = 33. Zero has no bit set and adds nothing to a
    // combination.
    addConstant ("disabled", 0);
    addConstant ("noKeyModifier", 1024);
    addConstant ("shiftDown", 1);
    addConstant ("rightClick", 32);
    addConstant ("cmdDown", 8);
    addConstant ("altDown", 4);
    addConstant ("ctrlDown", 2);
    addConstant ("doubleClick", 512);
}

//==============================================================================
const juce::StringArray& ScriptSlider::getModeNames()
{
    // The position in this list is the mode's index. The switches in getRangeForMode() and
    // getSuffixForMode() and the fallback in setMode() depend on it, so a name put in the middle
    // would shift the ranges of those after it.
    static const juce::StringArray names { "Frequency", "Decibel", "Time", "TempoSync", "Linear",
                                           "Discrete", "Pan", "NormalizedPercentage" };
    return names;
}

// Gives the range a mode has before a script changes it. The first three are skewed, so that half
// way along a frequency slider is 1500 and not 10010. An index outside the list, such as the -1 of
// an unknown name, gives 0 to 1 without steps.
juce::NormalisableRange<double> ScriptSlider::getRangeForMode (int index)
{
    switch (index)
    {
        case 0:     return withCentre (20.0, 20000.0, 1.0, 1500.0);
        case 1:     return withCentre (-100.0, 0.0, 0.1, -18.0);
        case 2:     return withCentre (0.0, 20000.0, 1.0, 1000.0);
        case 3:     return { 0.0, 18.0, 1.0 };
        case 4:     return { 0.0, 1.0, 0.01 };
        case 5:     return { 0.0, 1.0, 1.0 };
        case 6:     return { -100.0, 100.0, 1.0 };
        case 7:     return { 0.0, 1.0, 0.01 };
        default:    return { 0.0, 1.0, 0.0 };
    }
}

// The value matters for the pan mode alone, where its sign picks the letter. Modes without a unit
// get an empty suffix.
juce::String ScriptSlider::getSuffixForMode (int index, float v)
{
    switch (index)
    {
        case 0:     return " Hz";
        case 1:     return " dB";
        case 2:     return " ms";
        case 6:     return v > 0.0f ? "R" : "L";
        case 7:     return "%";
        default:    return {};
    }
}

//==============================================================================
ScriptSlider::ScriptSlider (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    // Runs over exactly the indices that sliderId() accepts; the properties below mode belong to
    // the base class.
    for (int i = mode; i < numSliderProperties; ++i)
        addPropertyId (sliderId (i));

    addPriorityProperty (sliderId (mode));

    // The kind's defaults are the same for every slider but its name and position: entered
    // once per process, in the order in which they were always entered one by one.
    static const juce::NamedValueSet sliderDefaults = [this]
    {
        // Runs for the first slider of the process only, so nothing that differs between sliders
        // may be read from this here.
        auto d = getDefaultValues();
        d.set (getIdFor (ScriptComponent::text), juce::String());
        // The positions are placeholders. They hold the place of the entries in the set, and each
        // slider overwrites them below with its own.
        d.set (sliderLiterals::x, 0);
        d.set (sliderLiterals::y, 0);
        d.set (sliderLiterals::width, 128);
        d.set (sliderLiterals::height, 48);
        d.set (sliderLiterals::mode, "Linear");
        d.set (sliderLiterals::style, "Knob");
        // With the default range of 0 to 1 this lies outside, so getValueNormalized() takes the
        // halfway point, 0.5, as the middle.
        d.set (sliderLiterals::middlePosition, -1.0);
        d.set (sliderLiterals::stepSize, 0.01);
        d.set (sliderLiterals::min, 0.0);
        d.set (sliderLiterals::max, 1.0);
        d.set (sliderLiterals::defaultValue, 0.0);
        d.set (sliderLiterals::suffix, juce::String());
        d.set (sliderLiterals::filmstripImage, "Use default skin");
        d.set (sliderLiterals::numStrips, 0);
        d.set (sliderLiterals::isVertical, true);
        d.set (sliderLiterals::scaleFactor, 1.0);
        d.set (sliderLiterals::mouseSensitivity, 1.0);
        d.set (sliderLiterals::dragDirection, "Diagonal");
        d.set (sliderLiterals::showValuePopup, "No");
        d.set (sliderLiterals::showTextBox, true);
        d.set (sliderLiterals::scrollWheel, true);
        d.set (sliderLiterals::enableMidiLearn, true);
        d.set (sliderLiterals::sendValueOnDrag, true);
        d.set (sliderLiterals::matrixTargetId, juce::String());
        return d;
    }();

    // The shared set goes in first; the other way round it would overwrite this slider's name and
    // position.
    setDefaultValues (sliderDefaults);
    setDefaultValue (getIdFor (ScriptComponent::text), getName().toString());
    setDefaultValue (sliderLiterals::x, px);
    setDefaultValue (sliderLiterals::y, py);

    // The values applied while the slider is made are stored as written, defaults included:
    // the default rule is off until the methods are registered. A stored interface leaves the
    // defaults out again (Content::createStoredCopy()), so it comes back as it was stored.
    const auto pruneDefaults = removePropertyIfDefault;
    removePropertyIfDefault = false;

    // A stored mode comes first, so that a stored range, step, suffix and middle win over the
    // mode's own; without one the slider keeps the base range.
    const auto hasStoredMode = getPropertyValueTree().hasProperty (sliderId (mode));
    initPropertyFromTreeOrDefault (mode, ! hasStoredMode);
    initPropertyFromTreeOrDefault (style);
    initPropertyFromTreeOrDefault (middlePosition);
    initPropertyFromTreeOrDefault (stepSize);
    initPropertyFromTreeOrDefault (ScriptComponent::min);
    initPropertyFromTreeOrDefault (ScriptComponent::max);
    initPropertyFromTreeOrDefault (suffix);
    initPropertyFromTreeOrDefault (filmstripImage);
    initPropertyFromTreeOrDefault (ScriptComponent::linkedTo);

    registerMethod1 (sliderLiterals::setValuePopupFunction, [] (ApiClass* o, const juce::var& f)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setValuePopupFunction (f); return juce::var::undefined(); });
    });

    registerMethod1 (sliderLiterals::setMidPoint, [] (ApiClass* o, const juce::var& v)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setMidPoint ((double) v); return juce::var::undefined(); });
    });

    registerMethod3 (sliderLiterals::setRange, [] (ApiClass* o, const juce::var& lo, const juce::var& hi, const juce::var& step)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setRange ((double) lo, (double) hi, (double) step); return juce::var::undefined(); });
    });

    registerMethod1 (sliderLiterals::setMode, [] (ApiClass* o, const juce::var& m)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setMode (m.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (sliderLiterals::setStyle, [] (ApiClass* o, const juce::var& st)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setStyle (st.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (sliderLiterals::setMinValue, [] (ApiClass* o, const juce::var& v)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setMinValue ((double) v); return juce::var::undefined(); });
    });

    registerMethod1 (sliderLiterals::setMaxValue, [] (ApiClass* o, const juce::var& v)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setMaxValue ((double) v); return juce::var::undefined(); });
    });

    registerMethod0 (sliderLiterals::getMinValue, [] (ApiClass* o)
    {
        return onSlider (o, [] (ScriptSlider& s)
        {
            // Outside the range style the getters report the problem but still return the stored
            // end. The setters behave differently: they report and leave the field as it was.
            if (! s.isRangeStyle())
                s.reportSilently ("getMinValue() can only be called on sliders in 'Range' mode.");

            return juce::var (s.getMinValue());
        });
    });

    registerMethod0 (sliderLiterals::getMaxValue, [] (ApiClass* o)
    {
        return onSlider (o, [] (ScriptSlider& s)
        {
            if (! s.isRangeStyle())
                s.reportSilently ("getMaxValue() can only be called on sliders in 'Range' mode.");

            return juce::var (s.getMaxValue());
        });
    });

    registerMethod1 (sliderLiterals::contains, [] (ApiClass* o, const juce::var& v)
    {
        return onSlider (o, [&] (ScriptSlider& s)
        {
            if (! s.isRangeStyle())
                s.reportSilently ("contains() can only be called on sliders in 'Range' mode.");

            return juce::var (s.contains ((double) v));
        });
    });

    registerMethod0 (sliderLiterals::createModifiers, [] (ApiClass* o)
    {
        // Every call makes a new object, and the returned var owns it through its reference count.
        return onSlider (o, [] (ScriptSlider& s) { return juce::var (new ModifierObject (s.getScriptProcessor())); });
    });

    registerMethod2 (sliderLiterals::connectToModulatedParameter, [] (ApiClass* o, const juce::var& processorId, const juce::var& parameterId)
    {
        return onSlider (o, [&] (ScriptSlider& s)
        {
            // The parameter is passed on as a var, not as text, because the method treats a number
            // differently from a name.
            s.connectToModulatedParameter (processorId.toString(), parameterId);
            return juce::var::undefined();
        });
    });

    registerMethod2 (sliderLiterals::setModifiers, [] (ApiClass* o, const juce::var& action, const juce::var& setting)
    {
        return onSlider (o, [&] (ScriptSlider& s) { s.setModifiers (action.toString(), setting); return juce::var::undefined(); });
    });

    // Puts back the value found on entry instead of assuming one.
    removePropertyIfDefault = pruneDefaults;
}

ScriptSlider::~ScriptSlider()
{
    // The connection was made with a reference to this slider, so it has to go while the slider is
    // still whole. Clearing the master reference then turns the weak references to the slider into
    // null.
    matrixConnection.reset();
    masterReference.clear();
}

// Brings the connection into line with the stored target id. It reads the property, so the new id
// must be stored before the call.
void ScriptSlider::updateMatrixConnection()
{
    auto* mc = getMainControllerOfComponent();
    auto* container = findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc));

    // Without a container the property is only stored.
    if (container == nullptr)
        return;

    const auto id = getPropertyValueByIndex (matrixTargetId).toString();

    // Writing the same id again keeps the running connection instead of tearing it down and
    // building it anew.
    if (matrixConnection != nullptr && matrixConnection->getTargetId() == id)
        return;

    // The old connection leaves its cables before a new one joins them.
    matrixConnection.reset();

    auto* sp = getScriptProcessor();
    auto* content = sp != nullptr ? sp->getScriptingContent() : nullptr;
    // The query function is stored under the slider's index in the content; -1 stands in when
    // there is no content to ask.
    const auto index = content != nullptr ? content->getComponentIndex (getName()) : -1;

    // An empty id means no target: the old connection is already gone, and the query function and
    // the popup target are cleared too.
    if (id.isEmpty())
    {
        if (sp != nullptr)
            sp->setModulationQueryFunction (index, nullptr, nullptr);

        setModulationPopupTarget ({});
        return;
    }

    setModulationPopupTarget (id);

    // A target that matrix modulators serve is modulated by them: the slider drives and shows
    // theirs. Any other target is modulated here.
    if (MatrixIds::Helpers::getTargetState (mc, id) == 1)
        matrixConnection = std::make_unique<MultiMatrixModulatorConnection> (*this, *container, id);
    else
        matrixConnection = std::make_unique<MatrixCableConnection> (*this, *container, id);
}

//==============================================================================
void ScriptSlider::setMode (const juce::String& modeName)
{
    // An unknown name selects index 4, "Linear", and leaves the stored properties as they are.
    const auto newIndex = getModeNames().indexOf (modeName);

    if (newIndex < 0)
    {
        modeIndex = 4;
        return;
    }

    modeIndex = newIndex;

    // The old mode is read from the property, so this must happen before the new name is stored
    // further down. Afterwards the range of the new mode would be compared with itself.
    const auto oldRange = getRangeForMode (getModeNames().indexOf (getPropertyValueByIndex (mode).toString()));
    const auto currentMin = (double) getPropertyValueByIndex (ScriptComponent::min);
    const auto currentMax = (double) getPropertyValueByIndex (ScriptComponent::max);
    const auto currentStep = (double) getPropertyValueByIndex (stepSize);
    const auto middle = (double) getPropertyValueByIndex (middlePosition);

    auto skewed = oldRange;

    // The skew can only be worked out for a middle strictly inside the range; any other middle
    // leaves the mode's own skew.
    if (oldRange.start < middle && middle < juce::jmax (oldRange.end, oldRange.start))
        skewed.setSkewForCentre (middle);

    const auto newRange = getRangeForMode (newIndex);
    setPropertyValueByIndex (mode, modeName, 1);

    // A range that still matches the old mode's own was not chosen by the script, so it may be
    // replaced. The skew is compared, not the middle itself: going from Linear to Pan stores a
    // middle of 0, which is half way from -100 to 100 and gives a skew of exactly 1, so the slider
    // still counts as unchanged. A middle elsewhere, or an old mode that is skewed itself, keeps
    // the stored range.
    const auto isOldDefaultRange = oldRange.end == currentMax && oldRange.start == currentMin
                                && oldRange.interval == currentStep && skewed.skew == 1.0;

    if (isOldDefaultRange && newRange.end - newRange.start != 0.0)
    {
        setPropertyValueByIndex (ScriptComponent::min, newRange.start, 0);
        setPropertyValueByIndex (ScriptComponent::max, newRange.end, 0);
        setPropertyValueByIndex (stepSize, newRange.interval, 0);
        setPropertyValueByIndex (suffix, getSuffixForMode (newIndex, (float) (double) getValue()), 0);
        // Half way along the new range is its centre, so Frequency stores about 1500 and Linear
        // 0.5.
        setPropertyValueByIndex (middlePosition, newRange.convertFrom0to1 (0.5), 0);
    }
}

void ScriptSlider::setStyle (const juce::String& styleName)
{
    // Keeps the style in two forms: styleId, and the property's text, which exportAsValueTree()
    // reads. A name that is not one of the four leaves styleId unchanged.
    if (styleName == "Knob")              styleId = rotaryHorizontalVerticalDragStyle;
    else if (styleName == "Horizontal")   styleId = linearBarStyle;
    else if (styleName == "Vertical")     styleId = linearBarVerticalStyle;
    else if (styleName == "Range")        styleId = twoValueHorizontalStyle;

    setPropertyValueByIndex (style, styleName, 1);
}

void ScriptSlider::setMidPoint (double v)
{
    // -1 is stored as it comes, without the range check below, and is how a script takes its
    // middle away.
    if (v == -1.0)
    {
        setPropertyValueByIndex (middlePosition, -1.0, 0);
        return;
    }

    const auto lo = (double) getPropertyValueByIndex (ScriptComponent::min);
    const auto hi = juce::jmax ((double) getPropertyValueByIndex (ScriptComponent::max), lo);

    // A middle on or outside the ends becomes the halfway point: for 20 to 20000, a middle of
    // 30000 gives 10010. Written as a negated test, it catches NaN as well, since every comparison
    // with NaN is false.
    if (! (lo < v && v < hi))
        v = lo + (hi - lo) * 0.5;

    setPropertyValueByIndex (middlePosition, v, 0);
}

// The middle is left alone. If it falls outside the new range, getValueNormalized() uses the
// halfway point: a middle of 0.5 with a range of 10 to 20 counts as 15.
void ScriptSlider::setRange (double newMin, double newMax, double newStepSize)
{
    setPropertyValueByIndex (ScriptComponent::min, newMin, 0);
    setPropertyValueByIndex (ScriptComponent::max, newMax, 0);
    setPropertyValueByIndex (stepSize, newStepSize, 1);
}

void ScriptSlider::setMinValue (double v)
{
    if (! isRangeStyle())
    {
        reportSilently ("setMinValue() can only be called on sliders in 'Range' mode.");
        return;
    }

    // This is the lower handle of a range slider, not the "min" property that bounds it. The value
    // is compared neither with the bounds nor with the upper handle, so a script may move the two
    // in either order.
    minimum = v;
    requestAsyncUpdate();
}

void ScriptSlider::setMaxValue (double v)
{
    if (! isRangeStyle())
    {
        reportSilently ("setMaxValue() can only be called on sliders in 'Range' mode.");
        return;
    }

    maximum = v;
    requestAsyncUpdate();
}

// Finds the module by its id, then a query function for the parameter, and enters both for this
// slider. An unknown module clears the earlier entry, while a parameter given as a number returns
// before anything is changed.
void ScriptSlider::connectToModulatedParameter (const juce::String& processorId, const juce::var& parameterId)
{
    auto* mc = getMainControllerOfComponent();
    auto* sp = getScriptProcessor();
    auto* content = sp != nullptr ? sp->getScriptingContent() : nullptr;
    const auto index = content != nullptr ? content->getComponentIndex (getName()) : -1;
    Processor* module = nullptr;

    if (mc != nullptr && mc->getMainSynthChain() != nullptr && processorId.isNotEmpty())
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, mc->getMainSynthChain());

        // The first module with the id wins; the test for null keeps later matches from replacing
        // it.
        for (auto& p : list)
            if (module == nullptr && p != nullptr && p->getId() == processorId)
                module = p.get();
    }

    if (module == nullptr)
    {
        reportSilently ("Can't find module with ID " + processorId);

        if (sp != nullptr)
            sp->setModulationQueryFunction (index, nullptr, nullptr);

        return;
    }

    // A parameter given by its index is not looked up.
    if (parameterId.isInt() || parameterId.isInt64() || parameterId.isDouble())
        return;

    const auto name = parameterId.toString();
    // Special names are tried before the module's own parameters. For them parameterIndex stays at
    // -1, which later makes the popup target the name itself.
    auto query = ModulatorChain::SpecialQueryFunctions::createForName (name);
    auto parameterIndex = -1;

    if (query == nullptr)
    {
        // An identifier must not be built from text that is not valid as one, so such a name is
        // looked up as an empty identifier.
        parameterIndex = ProcessorHelpers::getParameterIndexForId (module, juce::Identifier::isValidIdentifier (name) ? juce::Identifier (name) : juce::Identifier());

        if (parameterIndex >= 0)
            query = module->getModulationQueryFunction (parameterIndex);
    }

    // The entry is made even when no query was found, so one left from an earlier parameter does
    // not stay behind.
    if (sp != nullptr)
        sp->setModulationQueryFunction (index, module, query);

    // The widget's menu offers the matrix connections of the parameter.
    if (findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc)) != nullptr)
        setModulationPopupTarget (parameterIndex >= 0 ? module->getAttributeId (parameterIndex).toString() : name);

    // Just the message is sent; the stored target id keeps its value.
    sendPropertyChangeMessage (sliderId (matrixTargetId));
}

void ScriptSlider::setValuePopupFunction (const juce::var& f)
{
    // Stored before the message goes out, so that a listener reading it there finds the new
    // function.
    valuePopupFunction = f;

    // The widget takes the new function on the change message of "parameterId".
    sendPropertyChangeMessage (parameterIdId);
}

void ScriptSlider::setModifiers (const juce::String& action, const juce::var& setting)
{
    // An empty name cannot serve as a property key, so the call is ignored.
    if (action.isEmpty())
        return;

    // The object is made with the first setting. Later calls add to it, and the same action given
    // again replaces its earlier setting.
    if (modifierSettings.getDynamicObject() == nullptr)
        modifierSettings = new juce::DynamicObject();

    modifierSettings.getDynamicObject()->setProperty (juce::Identifier (action), setting);
}

//==============================================================================
void ScriptSlider::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                             juce::NotificationType notify)
{
    // Mode, style and middle have setters that do more than store a value. Each branch returns, so
    // the base class does not store the raw value over the setter's result.
    if (id == sliderId (mode))
    {
        setMode (newValue.toString());
        return;
    }

    if (id == sliderId (style))
    {
        setStyle (newValue.toString());
        return;
    }

    if (id == sliderId (middlePosition))
    {
        setMidPoint ((double) newValue);
        return;
    }

    // The default is held within the present range, so the range has to be set first: with 0 to 1,
    // a default of 5 is stored as 1. NaN passes both comparisons and is turned into 0 by
    // throughFloat().
    if (id == defaultValueId)
    {
        const auto lo = (double) getPropertyValueByIndex (ScriptComponent::min);
        const auto hi = (double) getPropertyValueByIndex (ScriptComponent::max);
        auto v = (double) newValue;

        if (v < lo)         v = lo;
        else if (v > hi)    v = hi;

        setPropertyValueByIndex (ScriptComponent::defaultValue, throughFloat (v), 0);
        return;
    }

    if (id == sliderId (filmstripImage))
    {
        // An empty reference means the same as the default name. That name is what gets stored,
        // and the image is dropped, so the property does not end up empty.
        const auto reference = newValue.toString();
        const auto usesDefaultSkin = reference.isEmpty() || reference == "Use default skin";
        setPropertyValueByIndex (filmstripImage, usesDefaultSkin ? juce::String ("Use default skin") : reference, 1);
        image = usesDefaultSkin ? PooledImage() : loadFilmstripImage (reference);
        return;
    }

    // The base class stores the value first, because updateMatrixConnection() reads the target id
    // back from the property.
    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);

    if (id == sliderId (matrixTargetId))
        updateMatrixConnection();

    // A slider that sets the value of a matrix modulator shows that modulator's modulation.
    if (id == parameterIdId)
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (getConnectedProcessor());
            links != nullptr && links->getMatrixValueAttribute() >= 0 && links->getMatrixValueAttribute() == getConnectedParameterIndex())
            if (auto* module = getConnectedProcessor())
                connectToModulatedParameter (module->getId(), module->getAttributeId (getConnectedParameterIndex()).toString());
}

juce::StringArray ScriptSlider::getOptionsForProperty (const juce::Identifier& id) const
{
    // These lists have to match the names that setMode() and setStyle() compare with. The modes
    // share one list; the four styles are written out in both places.
    if (id == sliderId (mode))              return getModeNames();
    if (id == sliderId (style))             return { "Knob", "Horizontal", "Vertical", "Range" };
    if (id == sliderId (stepSize))          return { "0.0", "0.01", "0.1", "1.0" };
    if (id == sliderId (filmstripImage))
        return getFilmstripImageOptions();

    if (id == sliderId (dragDirection))     return { "Diagonal", "Vertical", "Horizontal" };
    if (id == sliderId (showValuePopup))    return { "No", "Above", "Below", "Left", "Right" };

    return ScriptComponent::getOptionsForProperty (id);
}

juce::ValueTree ScriptSlider::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();

    // The two handles mean something in the range style alone, so other sliders leave them out of
    // the tree.
    if (getPropertyValueByIndex (style).toString() == "Range")
    {
        v.setProperty ("rangeMin", minimum, nullptr);
        v.setProperty ("rangeMax", maximum, nullptr);
    }

    return v;
}

void ScriptSlider::restoreFromValueTree (const juce::ValueTree& v)
{
    ScriptComponent::restoreFromValueTree (v);
    // A tree without the two entries, as exported by the other styles, sets the handles to 0 and
    // 1.
    minimum = (double) v.getProperty ("rangeMin", 0.0);
    maximum = (double) v.getProperty ("rangeMax", 1.0);
}

void ScriptSlider::resetValueToDefault()
{
    // Goes through float like the stored default, so a default that did not pass the clamping
    // branch gives a value of the same precision.
    setValue (throughFloat ((double) getPropertyValueByIndex (ScriptComponent::defaultValue)));
}

void ScriptSlider::setValueNormalized (double normalizedValue)
{
    const auto lo = (double) getPropertyValueByIndex (ScriptComponent::min);
    const auto hi = (double) getPropertyValueByIndex (ScriptComponent::max);
    const auto middle = (double) getPropertyValueByIndex (middlePosition);
    const auto step = (double) getPropertyValueByIndex (stepSize);

    // Without a middle strictly inside the range the value stays (see getValueNormalized()).
    if (! (lo < hi && lo < middle && middle < hi && step >= 0.0))
        return;

    // The position is limited to 0 to 1 first. With 0 to 20000 and a middle of 1000, 0.5 gives
    // 1000 and 0.25 gives 50. The conversion does not round to the step.
    const auto range = withCentre (lo, hi, step, middle);
    setValue (range.convertFrom0to1 (juce::jlimit (0.0, 1.0, normalizedValue)));
}

double ScriptSlider::getValueNormalized() const
{
    const auto lo = (double) getPropertyValueByIndex (ScriptComponent::min);
    const auto hi = (double) getPropertyValueByIndex (ScriptComponent::max);
    const auto middle = (double) getPropertyValueByIndex (middlePosition);
    const auto step = (double) getPropertyValueByIndex (stepSize);
    const auto upper = juce::jmax (hi, lo);
    // Reading falls back to the halfway point when the middle is not strictly inside. With 0 to 1
    // and a middle of -1 the centre is 0.5 and the skew 1, so a value of 0.3 reads as 0.3.
    const auto centre = lo < middle && middle < upper ? middle : lo + (upper - lo) * 0.5;

    // A range without width, or one with NaN in it, gives 0 here, before the skew would be worked
    // out from it.
    if (! (hi > lo && lo < centre && centre < hi && step >= 0.0))
        return 0.0;

    // The value is held inside the range before the conversion, so the result stays within 0 to 1.
    // It mirrors setValueNormalized(): for 0 to 20000 with a middle of 1000, 50 reads as 0.25.
    return withCentre (lo, hi, step, centre).convertTo0to1 (juce::jlimit (lo, hi, (double) getValue()));
}

juce::Array<std::pair<juce::Identifier, juce::var>> ScriptSlider::getLinkProperties() const
{
    auto list = ScriptComponent::getLinkProperties();
    // The mode goes to the front because setMode() can rewrite range, step, suffix and middle.
    // Entries handled after it then win over the mode's own values, the same order as in the
    // constructor.
    list.insert (0, { sliderId (mode), juce::var::undefined() });

    for (auto index : { middlePosition, stepSize, suffix })
        list.add ({ sliderId (index), juce::var::undefined() });

    list.add ({ defaultValueId, juce::var::undefined() });
    list.add ({ sliderId (matrixTargetId), juce::var::undefined() });
    return list;
}

ValueToTextConverter ScriptSlider::getValueToTextConverter() const
{
    // Made from the stored mode name at every call, so a converter fetched before a mode change
    // does not follow it.
    return ValueToTextConverter::createForMode (getPropertyValueByIndex (mode).toString());
}

void ScriptSlider::deactivateDefaultProperties()
{
    // Takes this property off the deactivated ones, so that it stays available for sliders.
    removeDeactivatedProperty (sliderLiterals::isPluginParameter);
}

} // namespace kobu::ScriptingApi
