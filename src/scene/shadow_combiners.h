// SPDX-License-Identifier: GPL-2.0-or-later
// Register-combiner programs of the shadow passes. They run wherever the
// driver reports hasRegisterCombiners: natively on GL_NV_register_combiners,
// otherwise through the fragment-program emulation (gfx/register_combiners.h).
//
// Both ramp textures hold 1 - the fragment's emitter depth, so that a sum
// of stored depth and ramp, less one half, is 1/2 + (stored - fragment):
// below one half exactly where the emitter sees something nearer.
#pragma once

// One general combiner: alpha = map alpha + ramp alpha - 1/2 (in the 16-bit
// form the high bytes), colour = the primary colour.
void programCombinersAlphaSum();
// Two general combiners for the second 16-bit pass: where the fragment's
// high byte is not below the stored one, alpha = 1/2 + stored low byte -
// fragment low byte; elsewhere 1, which never darkens.
void programCombinersLowBytes();
// Combiners off again.
void disableShadowCombiners();
