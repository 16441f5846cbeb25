// Build (clang): cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined && ninja -C build/fuzz vx_gfx && clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc tests/fuzz/fuzz_jpeg.cpp build/fuzz/src/gfx/libvx_gfx.a build/fuzz/src/core/libvx_core.a build/fuzz/src/platform/libvx_platform.a $(pkg-config --libs sdl2 imgui libpng libjpeg) -lGL -o fuzz_jpeg
#include <cstddef>
#include <cstdint>

#include "gfx/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Picture picture;
  readJpegMemory(data, size, &picture);
  freePicture(&picture);
  return 0;
}
