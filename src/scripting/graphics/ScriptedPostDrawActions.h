#pragma once

#include "scripting/graphics/ScriptedDrawActions.h"

namespace kobu
{

/**
    The effects that script layers apply to their pixels after their actions have drawn
    them (all through ImageEffects), and the noise action.

    An effect is recorded onto the open layer and runs when the layer is replayed into an
    image; each effect sees the result of the one before. The class of gaussianBlur is spelled
    guassianBlur, as scripts and stored lists know it.
*/
namespace ScriptedPostDrawActions
{

struct guassianBlur : public DrawActions::PostActionBase
{
    explicit guassianBlur (int amount) : blurAmount (juce::jlimit (0, 100, amount)) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    int blurAmount;
};

struct boxBlur : public DrawActions::PostActionBase
{
    explicit boxBlur (int amount) : blurAmount (juce::jlimit (0, 100, amount)) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    int blurAmount;
};

struct desaturate : public DrawActions::PostActionBase
{
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
};

struct applyHSL : public DrawActions::PostActionBase
{
    applyHSL (float h, float s, float l) : hue (h), saturation (s), lightness (l) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    float hue, saturation, lightness;
};

struct applyGamma : public DrawActions::PostActionBase
{
    explicit applyGamma (float g) : gamma (g) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    float gamma;
};

struct applyGradientMap : public DrawActions::PostActionBase
{
    applyGradientMap (juce::Colour a, juce::Colour b) : first (a), second (b) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    juce::Colour first, second;
};

struct applySharpness : public DrawActions::PostActionBase
{
    explicit applySharpness (int d) : delta (d) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    int delta;
};

struct applySepia : public DrawActions::PostActionBase
{
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
};

/** Darkens the layer towards its edges (ImageEffects::applyVignette()). */
struct applyVignette : public DrawActions::PostActionBase
{
    applyVignette (float a, float b, float c) : amount (a), radius (b), falloff (c) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    float amount, radius, falloff;
};

/** Keeps the pixels inside the path (or, inverted, outside it) and clears the others. */
struct applyMask : public DrawActions::PostActionBase
{
    applyMask (const juce::Path& p, bool shouldInvert) : path (p), invert (shouldInvert) {}
    void applyToLayer (DrawActions::LayerEffectContext& c) override;
    bool needsScratchImage() const override             { return true; }
    juce::Path path;
    bool invert;
};

/** Draws a noise map of the shared cache over an area (an ordinary draw action). */
struct addNoise : public DrawActions::ActionBase
{
    addNoise (DrawActions::NoiseMapCache& cache, float a, float s, juce::Rectangle<int> r, bool mono)
        : noiseCache (&cache), alpha (a), noiseScale (s), area (r), monochromatic (mono) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (addNoise)
    DrawActions::NoiseMapCache* noiseCache;
    float alpha, noiseScale;
    juce::Rectangle<int> area;
    bool monochromatic;
};

/** The transform that stretches the bounds onto the area, each direction on its own; the
    identity when the bounds have no width or no height (there is nothing to stretch).
*/
juce::AffineTransform getFitTransform (juce::Rectangle<float> bounds, juce::Rectangle<float> area);

} // namespace ScriptedPostDrawActions
} // namespace kobu
