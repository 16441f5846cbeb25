// SPDX-License-Identifier: GPL-2.0-or-later
// A box of viewport pixels in GL window coordinates (from the bottom left),
// as glScissor takes it.
#pragma once

struct ViewportBox {
  int x, y, width, height;
};

// Cuts `box` to `within`; false when nothing of it is left.
inline bool clipBox(ViewportBox* box, const ViewportBox& within) {
  const int x0 = box->x > within.x ? box->x : within.x;
  const int y0 = box->y > within.y ? box->y : within.y;
  const int x1 = box->x + box->width < within.x + within.width ? box->x + box->width : within.x + within.width;
  const int y1 = box->y + box->height < within.y + within.height ? box->y + box->height : within.y + within.height;
  if (x1 <= x0 || y1 <= y0) return false;
  *box = ViewportBox{x0, y0, x1 - x0, y1 - y0};
  return true;
}
