// The shaper tables of both shape effects: which function each mode selects, its values at
// the points that matter, the block form against the single value, and modes outside the
// table.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/ShapeFX.h"

#include <functional>

namespace kobu::test
{

namespace shaperCases
{
    struct Point
    {
        float x, y;
    };

    struct Case
    {
        int mode;
        const char* name;
        std::vector<Point> points;
    };

    float table (int i)     { return (float) i / 511.0f; }

    std::vector<Case> shapeFxCases()
    {
        return {
            { 0, "unused", { { 0.3f, 0.3f }, { -4.0f, -4.0f } } },
            { 1, "Linear", { { 0.7f, 0.7f }, { -3.0f, -3.0f } } },
            { 2, "Atan", { { 1.0f, std::atan (1.0f) }, { -0.5f, std::atan (-0.5f) } } },
            { 3, "Tanh", { { 0.8f, std::tanh (0.8f) } } },
            { 4, "Sin", { { 0.5f, std::sin (0.5f) }, { -2.0f, std::sin (-2.0f) } } },
            { 5, "Asinh", { { 3.0f, std::asinh (3.0f) } } },
            { 6, "Saturate", { { 0.5f, 0.5f } } },     // the factor is 0 at Gain 0 dB: linear
            { 7, "Square", { { 0.5f, 0.25f }, { -0.5f, -0.25f }, { 1.5f, 1.0f }, { -1.5f, -1.0f } } },
            { 8, "SquareRoot", { { 0.25f, 0.5f }, { -0.25f, -0.5f }, { 0.0f, 0.0f } } },
            { 9, "unused", { { 0.5f, 0.5f } } },
            { 31, "unused", { { 0.5f, 0.5f } } },
            { 32, "Curve", { { 0.3f, 0.3f }, { -0.6f, -0.6f }, { 2.0f, table (511) }, { -2.0f, -table (511) }, { 0.0f, 0.0f } } },
            { 33, "unused", { { 0.5f, 0.5f } } },
        };
    }

    std::vector<Case> polyshapeCases()
    {
        return {
            { 1, "Linear", { { 0.7f, 0.7f } } },
            { 3, "unused", { { 0.7f, 0.7f } } },
            { 6, "unused", { { 0.7f, 0.7f } } },
            { 9, "TanCos", { { 0.6f, std::cos (0.3f) * std::atan (1.2f) } } },
            { 10, "Chebichev1", { { 2.0f, 4.0f * 0.125f - 1.5f }, { -1.0f, 4.0f * -0.015625f + 0.75f } } },
            { 11, "Chebichev2", { { 1.0f, 1.0f }, { 0.5f, 0.5f }, { -1.0f, -1.0f } } },
            { 12, "Chebichev3", { { 1.0f, 1.0f }, { 0.5f, 64.0f / 128.0f - 112.0f / 32.0f + 56.0f / 8.0f - 3.5f } } },
            { 13, "unused", { { 0.7f, 0.7f } } },
            // 512 * |x|, limited to 511: x = 1 reads the last value, not one past it.
            { 32, "Curve", { { 1.0f, table (511) }, { 0.5f, table (256) }, { -0.5f, -table (256) } } },
            // (x + 1) * 256: the whole range of the input, mapped to -1 ... 1.
            { 33, "Asymetrical Curve", { { -1.0f, 2.0f * table (0) - 1.0f }, { 0.0f, 2.0f * table (256) - 1.0f } } },
        };
    }

    void check (const ShapeFX::ShaperTable& shapers, const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (shapers.getName (c.mode), c.name) << c.mode;

            auto& shaper = shapers.get (c.mode);

            for (const auto& p : c.points)
            {
                EXPECT_NEAR (shaper.getSingleValue (p.x), p.y, 1.0e-5f) << "x = " << p.x;

                // The block form gives the single value, in both channels.
                float left[] = { p.x, 0.1f, p.x }, right[] = { 0.2f, p.x, -p.x };
                shaper.processBlock (left, right, 3);
                EXPECT_EQ (left[0], shaper.getSingleValue (p.x));
                EXPECT_EQ (right[1], shaper.getSingleValue (p.x));
                EXPECT_EQ (right[2], shaper.getSingleValue (-p.x));
            }
        }
    }
} // namespace shaperCases

TEST_F (BuiltInEffectTest, ShapeFXModesSelectTheirShapers)
{
    auto shape = create<ShapeFX> ("ShapeFX");
    shaperCases::check (shape->getShaperTable(), shaperCases::shapeFxCases());
}

TEST_F (BuiltInEffectTest, PolyshapeFXModesSelectTheirShapers)
{
    auto poly = create<PolyshapeFX> ("PolyshapeFX");
    shaperCases::check (poly->getShaperTable(), shaperCases::polyshapeCases());
}

TEST_F (BuiltInEffectTest, ModesOutsideTheTableUseTheNearestEntry)
{
    auto poly = create<PolyshapeFX> ("PolyshapeFX");
    const auto& shapers = poly->getShaperTable();

    EXPECT_EQ (&shapers.get (-3), &shapers.get (0));
    EXPECT_EQ (&shapers.get (34), &shapers.get (33));
    EXPECT_EQ (&shapers.get (std::numeric_limits<int>::max()), &shapers.get (33));
    EXPECT_EQ (shapers.getName (1000), "Asymetrical Curve");
}

TEST_F (BuiltInEffectTest, SaturationShaperWithFactorOneMapsOneToOne)
{
    ShapeFX::InternalSaturator saturator;
    EXPECT_EQ (saturator.getSingleValue (0.7f), 0.7f);

    saturator.setAmount (1.0f / 3.0f);
    EXPECT_NEAR (saturator.getFactor(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (saturator.getSingleValue (1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (saturator.getSingleValue (0.5f), 2.0f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (saturator.getSingleValue (-0.5f), -2.0f / 3.0f, 1.0e-6f);

    // The shape effect's gain sets the amount: 0.99 times the gain in dB, over 60.
    auto shape = create<ShapeFX> ("ShapeFX");
    shape->setAttribute (ShapeFX::Mode, 6.0f, dispatch::dontDispatch);
    shape->setAttribute (ShapeFX::Gain, 20.0f, dispatch::dontDispatch);
    EXPECT_NEAR (shape->getSaturator().getAmount(), 0.33f, 1.0e-5f);
}

TEST_F (BuiltInEffectTest, TableShapersFollowTheDrawnCurve)
{
    auto poly = create<PolyshapeFX> ("PolyshapeFX");
    auto* curve = poly->getTable (0);
    ASSERT_NE (curve, nullptr);

    // A curve that rises to a half and stays there.
    curve->setTablePoint (1, 1.0f, 0.5f, 0.5f);
    auto& shaper = poly->getShaperTable().get (32);
    EXPECT_NEAR (shaper.getSingleValue (1.0f), curve->getReadPointer()[511], 1.0e-6f);
    EXPECT_NEAR (shaper.getSingleValue (-1.0f), -curve->getReadPointer()[511], 1.0e-6f);
    EXPECT_NEAR (curve->getReadPointer()[511], 0.5f, 1.0e-3f);

    // Values that are not numbers read the last value's sign: 0, not a value past the table.
    EXPECT_EQ (shaper.getSingleValue (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE (std::isfinite (poly->getShaperTable().get (33).getSingleValue (std::numeric_limits<float>::quiet_NaN())));
}

} // namespace kobu::test
