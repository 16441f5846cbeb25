// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the skybox: the geometry file's lazy table, used by the draw.
#pragma once

// Fills the cloud texture-coordinate table the first time; later calls do
// nothing.
void computeCloudTexCoords();
