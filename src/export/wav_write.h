// SPDX-License-Identifier: GPL-2.0-or-later
// 16-bit stereo PCM WAV files written as the sound comes: a header with
// zero sizes first, the samples, then the sizes filled in.
#pragma once

#include <cstdint>
#include <cstdio>

bool writeWavHeader(FILE* file, int rate, long long frames);
// Interleaved stereo frames, written little-endian whatever the machine.
bool writeWavSamples(FILE* file, const int16_t* samples, int frames);
// Rewrites the header with the final sizes; the file stays open.
bool finishWavHeader(FILE* file, int rate, long long frames);
