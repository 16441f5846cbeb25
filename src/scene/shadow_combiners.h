// Register-combiner programs of the shadow passes. Used only when the
// driver lists GL_NV_register_combiners.
#pragma once

// One general combiner: alpha = map alpha + ramp alpha (the high bytes of
// stored and fragment depth), colour = the primary colour.
void programCombinersAlphaSum();
// Two general combiners for the second 16-bit pass: where the high bytes
// are equal, the low bytes decide.
void programCombinersLowBytes();
