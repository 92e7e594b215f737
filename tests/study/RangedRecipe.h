#pragma once
// An image without a window of its own, shown at the window of the values that occur.

// std
#include <optional>

// Orvane
#include "tools/fixtures/ImageFixtures.h"

/// `recipe` with stored values `low` to `high`, the given rescale and no window of its own
inline Fixtures::ImageRecipe RangedRecipe(Fixtures::ImageRecipe recipe, int low, int high,
                                          std::optional<double> slope = {}, std::optional<double> intercept = {})
{
    recipe.minStored = low;
    recipe.maxStored = high;
    recipe.rescaleSlope = slope;
    recipe.rescaleIntercept = intercept;
    recipe.windowCenter.clear();
    recipe.windowWidth.clear();
    return recipe;
}
