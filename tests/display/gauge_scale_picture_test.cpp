// SPDX-License-Identifier: GPL-3.0-or-later
// The gauge's scale as a picture: drawn at the screen's pixel ratio, and shown again rather than
// drawn again when a meter switches back to a scale it showed a moment ago.

#include "display/gauge_scale_picture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using kx::display::GaugeGeometry;
using kx::display::GaugeInputs;
using kx::display::GaugeScalePictures;
using kx::display::planScale;

const QSize kFace(367, 139);

kx::display::ScalePlan plan(bool frequencyMode, bool maxLimitSet = false)
{
    GaugeInputs inputs;
    inputs.FrequencyMode = frequencyMode;
    inputs.MaxLimit = 2000;
    inputs.SetMaxB = maxLimitSet;
    return planScale(GaugeGeometry(371, 143), inputs);
}

TEST(GaugeScalePictures, DrawnSharpAtTheScreensPixelRatio)
{
    GaugeScalePictures pictures;
    const QPixmap sharp = pictures.picture(plan(false), kFace, 2);
    EXPECT_EQ(sharp.size(), kFace * 2);
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    const QImage plain = pictures.picture(plan(false), kFace, 1).toImage();
    EXPECT_EQ(plain.size(), kFace);
    const QImage magnified = plain.scaled(kFace * 2).convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(sharp.toImage().convertToFormat(QImage::Format_RGB32), magnified)
        << "drawn at the screen's pixels, not the plain picture magnified";
}

TEST(GaugeScalePictures, TheLastTwoScalesAreShownAgainNotDrawnAgain)
{
    GaugeScalePictures pictures;
    const qint64 range = pictures.picture(plan(false), kFace, 1).cacheKey();
    const qint64 frequency = pictures.picture(plan(true), kFace, 1).cacheKey();
    EXPECT_NE(range, frequency);
    EXPECT_EQ(pictures.picture(plan(false), kFace, 1).cacheKey(), range);
    EXPECT_EQ(pictures.picture(plan(true), kFace, 1).cacheKey(), frequency);

    // A limit changes the dots: a third scale, which takes the place of the one longest unused.
    EXPECT_NE(pictures.picture(plan(false, true), kFace, 1).cacheKey(), range);
    EXPECT_EQ(pictures.picture(plan(true), kFace, 1).cacheKey(), frequency);
    EXPECT_NE(pictures.picture(plan(false), kFace, 1).cacheKey(), range);
    EXPECT_NE(pictures.picture(plan(false), kFace, 2).cacheKey(), pictures.picture(plan(false), kFace, 1).cacheKey());
}

} // namespace
