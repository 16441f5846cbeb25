#include "support/picture_files.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

void put16(std::string* out, unsigned v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

void writeBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  const int stride = (width * 3 + 3) & ~3;
  std::string file = "BM";
  put32(&file, 54 + stride * height);
  put32(&file, 0);
  put32(&file, 54);
  put32(&file, 40);
  put32(&file, static_cast<uint32_t>(width));
  put32(&file, static_cast<uint32_t>(height));
  put16(&file, 1);
  put16(&file, 24);
  for (int i = 0; i < 6; ++i) put32(&file, 0);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(row) * width + x];
      file.push_back(static_cast<char>(p & 0xFF));
      file.push_back(static_cast<char>((p >> 8) & 0xFF));
      file.push_back(static_cast<char>((p >> 16) & 0xFF));
    }
    for (int pad = width * 3; pad < stride; ++pad) file.push_back(0);
  }
  std::ofstream(path, std::ios::binary) << file;
}

void writeSolidBmp24(const std::string& path, int width, int height, uint32_t rgb) {
  writeBmp24(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb));
}

void writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path);
}

namespace {

// Packs codes least-significant bit first into GIF data sub-blocks.
class CodeWriter {
 public:
  void put(unsigned code, int width) {
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<char>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::string finish() {
    if (count_ > 0) bytes_.push_back(static_cast<char>(bits_ & 0xFF));
    std::string blocks;
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - at);
      blocks.push_back(static_cast<char>(n));
      blocks += bytes_.substr(at, n);
    }
    blocks.push_back(0);
    return blocks;
  }

 private:
  std::string bytes_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

void writeGif(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& indices) {
  std::string file = "GIF89a";
  put16(&file, static_cast<unsigned>(width));
  put16(&file, static_cast<unsigned>(height));
  file.push_back(static_cast<char>(0xF7));  // global table of 256 entries
  file.push_back(0);
  file.push_back(0);
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
    file.push_back(static_cast<char>((c >> 16) & 0xFF));
    file.push_back(static_cast<char>((c >> 8) & 0xFF));
    file.push_back(static_cast<char>(c & 0xFF));
  }
  file.push_back(',');
  put16(&file, 0);
  put16(&file, 0);
  put16(&file, static_cast<unsigned>(width));
  put16(&file, static_cast<unsigned>(height));
  file.push_back(0);
  file.push_back(8);  // minimum code size
  CodeWriter codes;
  const unsigned clear = 256, end = 257;
  // 254 literals after a clear leave the next free code at 511: still 9 bits.
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 254 == 0) codes.put(clear, 9);
    codes.put(indices[i], 9);
  }
  codes.put(end, 9);
  file += codes.finish();
  file.push_back(';');
  std::ofstream(path, std::ios::binary) << file;
}

void writeSolidGif(const std::string& path, int width, int height, uint32_t rgb) {
  writeGif(path, width, height, {rgb}, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0));
}
