// Where the two images of a target fall for a deviation of the non-fixing eye, and how a prism
// before either eye moves them: the signs of the clinic, from the deviation's own sign rules.
#include "app/diplopia.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using app::Deviation;
using app::Diplopia;
using app::FixingEye;
using app::PrismBefore;

Deviation deviation(float hPD, float vPD, float torsion = 0) {
    Deviation d;
    d.horizontalPD = hPD;
    d.verticalPD = vPD;
    d.horizontal = std::atan(hPD / 100) * 57.29578f;
    d.vertical = std::atan(vPD / 100) * 57.29578f;
    d.torsion = torsion;
    return d;
}

struct Case {
    const char* what;
    bool rightDeviates;
    Deviation d;
    std::optional<PrismBefore> prism;
    bool single;
    Diplopia::Horizontal horizontal;
    float falseX, falseY, falseTilt; // prism dioptres from the true image; degrees
};

const Case kCases[] = {
    {"right esotropia: uncrossed", true, deviation(20, 0), {}, false, Diplopia::Horizontal::Uncrossed, 20, 0, 0},
    {"left esotropia: uncrossed", false, deviation(20, 0), {}, false, Diplopia::Horizontal::Uncrossed, -20, 0, 0},
    {"right exotropia: crossed", true, deviation(-15, 0), {}, false, Diplopia::Horizontal::Crossed, -15, 0, 0},
    {"left hypertropia: lower image", false, deviation(0, 8), {}, false, Diplopia::Horizontal::None, 0, -8, 0},
    {"right excyclotorsion: incyclotorted image", true, deviation(0, 0, 6), {}, false, Diplopia::Horizontal::None, 0, 0, 6},
    {"left excyclotorsion: incyclotorted image", false, deviation(0, 0, 6), {}, false, Diplopia::Horizontal::None, 0, 0, -6},
    {"a base-out prism neutralises a right esotropia", true, deviation(20, 0),
     PrismBefore{true, 20, PrismBefore::Base::Out}, true, Diplopia::Horizontal::None, 0, 0, 0},
    {"before the fixing left eye, base out too", true, deviation(20, 0),
     PrismBefore{false, 20, PrismBefore::Base::Out}, true, Diplopia::Horizontal::None, 0, 0, 0},
    {"base down before a higher eye", false, deviation(0, 8), PrismBefore{false, 8, PrismBefore::Base::Down}, true,
     Diplopia::Horizontal::None, 0, 0, 0},
    {"a base-in prism doubles the separation", true, deviation(10, 0),
     PrismBefore{true, 10, PrismBefore::Base::In}, false, Diplopia::Horizontal::Uncrossed, 20, 0, 0},
    {"below the fusion limits: one image", true, deviation(0.5f, -0.5f, 2), {}, true, Diplopia::Horizontal::None,
     0, 0, 0},
};

TEST(Diplopia, ImagesFollowTheDeviationAndThePrism) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Deviation none;
        const FixingEye fixing = c.rightDeviates ? FixingEye::Left : FixingEye::Right;
        const Diplopia d = app::diplopiaOf(c.rightDeviates ? c.d : none, c.rightDeviates ? none : c.d, fixing, 10, -5,
                                           c.prism);
        EXPECT_EQ(d.single, c.single);
        EXPECT_EQ(d.horizontal, c.horizontal);
        const app::DiplopiaImage& trueImage = c.rightDeviates ? d.left : d.right;
        const app::DiplopiaImage& falseImage = c.rightDeviates ? d.right : d.left;
        EXPECT_FLOAT_EQ(trueImage.x, 10);
        EXPECT_FLOAT_EQ(trueImage.y, -5);
        EXPECT_NEAR(100 * std::tan((falseImage.x - 10) / 57.29578f), c.falseX, 0.01f);
        EXPECT_NEAR(100 * std::tan((falseImage.y + 5) / 57.29578f), c.falseY, 0.01f);
        EXPECT_NEAR(falseImage.tilt, c.falseTilt, 0.01f);
    }
}

} // namespace
