// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A JPEG's coefficients as the sealed container sees them: one plane a component, pointing into
// the coefficients, which must outlive the planes and keep their size.
#include <vector>

#include "container/sealed/jpeg_samples.h"
#include "picture/raster/jpeg_coefficients.h"

namespace lumvault {

inline std::vector<CoefficientPlane> CoefficientPlanesOf(JpegCoefficients& coefficients) {
    std::vector<CoefficientPlane> planes;
    for (JpegComponent& component : coefficients.Components) {
        CoefficientPlane plane;
        plane.Coefficients = component.Coefficients;
        plane.WidthInBlocks = component.WidthInBlocks;
        plane.HeightInBlocks = component.HeightInBlocks;
        plane.Quant = component.Quant;
        planes.push_back(plane);
    }
    return planes;
}

}  // namespace lumvault
