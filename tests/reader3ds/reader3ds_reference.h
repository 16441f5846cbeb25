// SPDX-License-Identifier: GPL-2.0-or-later
// The reader compared with lib3ds's reading of the same valid file: the
// same materials, meshes, lights, cameras and nodes with their tracks, each
// looked up by name (lib3ds keeps its lists sorted by name, the reader in
// file order). Differences are reported as test failures.
#pragma once

#include "reader3ds/reader3ds.h"

struct Lib3dsFile;

void expectMatchesLib3ds(const Scene3ds& ours, Lib3dsFile* reference);
