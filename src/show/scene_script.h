// SPDX-License-Identifier: GPL-2.0-or-later
// Scene scripts: one per layer. The engine block names the .3ds scene and
// the layer's camera, clear and shadow settings; every other block adds an
// effect or a per-object switch to the layer. The reader validates each
// value, applies the defaults and calls the layer's creation operations in
// block order.
// Loading a layer lives here, with the reader, so that the layer module
// stays free of the script syntax.
#pragma once

// Zeroes the current layer and reads the script into it (fatal on any
// problem; a script without an engine block is refused too).
void loadLayer(const char* scriptPath);
// Reads the script into the current layer.
void readSceneScript(const char* scriptPath);
// Forgets that an engine block was seen; the layout loader calls it before
// every layer script.
void resetEngineSeen();
