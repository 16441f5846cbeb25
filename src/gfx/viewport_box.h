// SPDX-License-Identifier: GPL-2.0-or-later
// A box of viewport pixels in GL window coordinates (from the bottom left),
// as glScissor takes it.
#pragma once

struct ViewportBox {
  int x, y, width, height;
};
