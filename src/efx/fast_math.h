// Small numeric helpers shared by the procedural effects.
#pragma once

// 1/sqrt(x) by the classic bit trick and one Newton step: the effects
// normalise thousands of vectors a frame and accept its ~0.2 % error. The
// result for x <= 0 is meaningless (callers keep x positive or accept it).
float fastInvSqrt(float x);
