// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/picture_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>
// jpeglib.h relies on size_t and FILE being declared before it.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace fixtures {

namespace {

// Builds BMP, GIF, JPEG and PNG files in memory. BMP and GIF are put together byte by byte with
// the little-endian helpers, while JPEG and PNG go through libjpeg and libpng. For a GIF, makeGif
// puts the rows in file order, encodeGifLzw turns them into codes that BitWriter packs, and
// packSubBlocks cuts the stream into blocks. Several spec fields go into the headers without being
// checked against the data, so a caller can describe a file whose parts disagree.
void putLe16(Bytes* out, uint32_t value) {
  out->push_back(static_cast<unsigned char>(value & 0xFF));
  out->push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void putLe32(Bytes* out, uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

void append(Bytes* out, const Bytes& more) { out->insert(out->end(), more.begin(), more.end()); }
// The unnamed int only tells this overload apart from the one above, which it would clash with if
// Bytes were the same vector type.
void append(Bytes* out, const std::vector<uint8_t>& more, int) { out->insert(out->end(), more.begin(), more.end()); }

// Packs codes least-significant bit first.
class BitWriter {
 public:
  // Fewer than 8 bits wait between calls. Putting 4, 1 and 5 at width 3 builds 332: the byte 0x4C
  // goes out and one bit, 1, stays. A value must fit its width, or its extra bits mix into the
  // next code.
  void put(int value, int width) {
    bits_ |= static_cast<uint64_t>(value) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<unsigned char>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Pads the last partial byte with zero bits. The bytes themselves are not cleared, so one writer
  // serves one stream.
  Bytes finish() {
    if (count_ > 0) bytes_.push_back(static_cast<unsigned char>(bits_ & 0xFF));
    count_ = 0;
    bits_ = 0;
    return bytes_;
  }

 private:
  Bytes bytes_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// Table sizes in the screen and image descriptors: 2^(bits + 1) entries.
int tableSizeBits(size_t tripletBytes) {
  // 768 bytes, or 256 entries, give 7. Five entries, 15 bytes, give 2, the size for eight entries,
  // so a table of odd length is declared larger than it is. An empty table gives 0.
  int bits = 0;
  while ((size_t{2} << bits) * 3 < tripletBytes) ++bits;
  return bits;
}

// Rows in the order an interlaced GIF stores them.
std::vector<uint8_t> interlaceRows(const std::vector<uint8_t>& indices, int width, int height) {
  std::vector<uint8_t> out;
  // Eight rows come out as 0, 4, 2, 6, 1, 3, 5, 7. In a short picture a pass that starts beyond
  // the last row adds nothing.
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = kStart[pass]; row < height; row += kStep[pass])
      out.insert(out.end(), indices.begin() + static_cast<long>(row) * width,
                 indices.begin() + static_cast<long>(row + 1) * width);
  return out;
}

Bytes extensionBlocks() {
  Bytes out = {0x21, 0xF9, 4, 0x01, 10, 0, 3, 0};  // graphic control: transparent index 3
  const char comment[] = "made by the picture tests";
  // The length byte and the copy both leave out the terminating zero of the literal; if they
  // disagreed, a reader would lose its place in the blocks.
  out.insert(out.end(), {0x21, 0xFE, static_cast<unsigned char>(sizeof comment - 1)});
  out.insert(out.end(), comment, comment + sizeof comment - 1);
  out.push_back(0);
  const char application[] = "NETSCAPE2.0";
  out.insert(out.end(), {0x21, 0xFF, 11});
  out.insert(out.end(), application, application + 11);
  out.insert(out.end(), {3, 1, 0, 0, 0});
  return out;
}

}  // namespace

// ---------------------------------------------------------------- BMP
Bytes makeBmp(const BmpSpec& spec) {
  // A negative height means rows stored top first; only its size counts for the storage.
  const int rows = spec.height < 0 ? -spec.height : spec.height;
  const size_t rowBytes = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.bitCount / 8);
  // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes and are stored in 12.
  const size_t stride = (rowBytes + 3) & ~size_t{3};
  const uint32_t paletteBytes = static_cast<uint32_t>(spec.palette.size() * 4);
  // Where the pixels begin: with a 40-byte info header, 54 without a palette and 1078 with 256
  // entries.
  const uint32_t offset = 14 + spec.infoSize + paletteBytes;
  Bytes out = {'B', 'M'};
  putLe32(&out, offset + static_cast<uint32_t>(stride * static_cast<size_t>(rows)));
  putLe32(&out, 0);
  putLe32(&out, offset);
  putLe32(&out, spec.infoSize);
  putLe32(&out, static_cast<uint32_t>(spec.width));
  // The sign is kept, as two's complement, because it tells a reader the row order.
  putLe32(&out, static_cast<uint32_t>(spec.height));
  putLe16(&out, 1);
  putLe16(&out, static_cast<uint32_t>(spec.bitCount));
  putLe32(&out, spec.compression);
  putLe32(&out, static_cast<uint32_t>(stride * static_cast<size_t>(rows)));
  putLe32(&out, 2835);
  putLe32(&out, 2835);
  // A negative coloursUsed stands for the real palette size; any other value is written as given.
  putLe32(&out, static_cast<uint32_t>(spec.coloursUsed < 0 ? spec.palette.size() : spec.coloursUsed));
  putLe32(&out, 0);
  // With infoSize 40 the fields above already fill these 54 bytes and nothing changes.
  out.resize(14 + spec.infoSize, 0);  // the rest of a longer header
  for (uint32_t entry : spec.palette) putLe32(&out, entry & 0xFFFFFF);
  for (int fileRow = 0; fileRow < rows; ++fileRow) {
    // spec.pixels is top row first. With three rows and a positive height, file row 0 takes row 2.
    const int row = spec.height > 0 ? rows - 1 - fileRow : fileRow;
    for (int x = 0; x < spec.width; ++x) {
      // at() throws when the pixel list is too short for the width and height.
      const uint32_t value = spec.pixels.at(static_cast<size_t>(row) * spec.width + x);
      if (spec.bitCount == 8) {
        out.push_back(static_cast<unsigned char>(value));
      } else {
        // Blue, green, red: 0x112233 is stored as 33 22 11.
        out.insert(out.end(), {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                               static_cast<unsigned char>((value >> 16) & 0xFF)});
      }
    }
    out.resize(out.size() + stride - rowBytes, 0);
  }
  return out;
}

// ---------------------------------------------------------------- GIF
Bytes encodeGifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull) {
  // With minCodeSize 8, clear is 256, the end code 257, the first free code 258 and the first
  // width 9. The indices 0 0 0 at minCodeSize 2 give the codes 4, 0, 6, 5. Indices must be below
  // the clear code, as each one serves as its own code.
  const int clear = 1 << minCodeSize;
  BitWriter out;
  // Maps a known string's code plus one more index to the code of the longer string.
  std::map<std::pair<int, int>, int> table;
  int width = minCodeSize + 1;
  int next = clear + 2;
  auto reset = [&] {
    table.clear();
    width = minCodeSize + 1;
    next = clear + 2;
  };
  out.put(clear, width);
  int prefix = -1;
  for (uint8_t index : indices) {
    if (prefix < 0) {
      prefix = index;
      continue;
    }
    const auto found = table.find({prefix, index});
    if (found != table.end()) {
      // The longer string is known too, so nothing is written yet and the match keeps growing.
      prefix = found->second;
      continue;
    }
    out.put(prefix, width);
    if (next < 4096) table[{prefix, index}] = next++;
    // Codes widen once the newest one no longer fits: at width 3, handing out code 8 moves next to
    // 9, and the following codes take 4 bits. The decoder widens at the same point, so a change
    // here would put the two out of step.
    if (next > (1 << width) && width < 12) ++width;
    if (next == 4096 && clearWhenFull) {
      // The clear code still goes out at the old width; only after it do both sides start again.
      // Without clearWhenFull the table stays frozen and the codes stay at 12 bits.
      out.put(clear, width);
      reset();
    }
    // This index ended the match and has not been written, so it starts the next string, after a
    // clear as well.
    prefix = index;
  }
  if (prefix >= 0) out.put(prefix, width);
  // The decoder adds one more entry on the last code; the end code may need
  // the wider width that brings.
  if (prefix >= 0 && next < 4096 && next + 1 > (1 << width) && width < 12) ++width;
  out.put(clear + 1, width);
  return out.finish();
}

// Writes the codes exactly as listed, each at its own width, with no clear or end code added.
Bytes packCodes(const std::vector<Code>& codes) {
  BitWriter out;
  for (const Code& code : codes) out.put(code.value, code.width);
  return out.finish();
}

// 300 bytes become a block of 255, a block of 45 and the closing zero, 303 bytes in all. Empty
// data gives just the zero.
Bytes packSubBlocks(const Bytes& data) {
  Bytes out;
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t length = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<unsigned char>(length));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
  }
  out.push_back(0);
  return out;
}

Bytes makeGif(const GifSpec& spec) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  putLe16(&out, static_cast<uint32_t>(spec.width));
  putLe16(&out, static_cast<uint32_t>(spec.height));
  // A globalSizeBits of 0 or more replaces the size worked out from the table, even if the two
  // differ.
  const int globalBits = spec.globalSizeBits >= 0 ? spec.globalSizeBits : tableSizeBits(spec.globalTable.size());
  out.push_back(static_cast<unsigned char>((spec.globalFlag ? 0x80 : 0) | 0x70 | globalBits));
  out.insert(out.end(), {0, 0});  // background, aspect
  // The table bytes are written whether or not globalFlag announces them.
  append(&out, spec.globalTable, 0);
  if (spec.extensions) append(&out, extensionBlocks());
  out.push_back(0x2C);
  putLe16(&out, 0);
  putLe16(&out, 0);
  putLe16(&out, static_cast<uint32_t>(spec.width));
  putLe16(&out, static_cast<uint32_t>(spec.height));
  unsigned char packed = spec.interlaced ? 0x40 : 0;
  if (!spec.localTable.empty()) packed |= static_cast<unsigned char>(0x80 | tableSizeBits(spec.localTable.size()));
  out.push_back(packed);
  append(&out, spec.localTable, 0);
  out.push_back(static_cast<unsigned char>(spec.minCodeSize));
  if (spec.useImageData) {
    // Goes in as it is, so imageData must already be divided into sub-blocks with the closing
    // zero, as packSubBlocks returns them.
    append(&out, spec.imageData);
  } else {
    // The rows must be reordered whenever the interlace bit is set above, or a decoder would
    // scatter them.
    const std::vector<uint8_t> order =
        spec.interlaced ? interlaceRows(spec.indices, spec.width, spec.height) : spec.indices;
    append(&out, packSubBlocks(encodeGifLzw(order, spec.minCodeSize)));
  }
  out.push_back(0x3B);
  return out;
}

// ---------------------------------------------------------------- JPEG
Bytes makeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, JpegScans scans) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Set before jpeg_create_compress, which may already report errors. The standard handler ends
  // the process on a fatal one, so no failure returns to the caller.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates and grows one itself; its address and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  // jpeg_set_defaults derives its settings from this colour space, so it has to be set first.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  // Declared outside the branch because info.scan_info points into it until compression ends.
  jpeg_scan_info perComponent[MAX_COMPONENTS] = {};
  if (scans == JpegScans::kProgressive) jpeg_simple_progression(&info);
  if (scans == JpegScans::kPerComponent) {
    for (int c = 0; c < components; ++c) {
      perComponent[c].comps_in_scan = 1;
      perComponent[c].component_index[0] = c;
      // The scan runs from coefficient 0, left by the zero initialiser, to 63, so each component
      // is complete in its one scan.
      perComponent[c].Se = DCTSIZE2 - 1;
    }
    info.scan_info = perComponent;
    info.num_scans = components;
  }
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the samples are only read.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  // The buffer came from malloc and jpeg_destroy_compress doesn't release it; the bytes were
  // copied out above.
  std::free(buffer);
  return out;
}

// ---------------------------------------------------------------- PNG
namespace {

int channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette indices
  }
}

// One row in the file's packing: sub-byte samples high bits first, 16-bit
// samples big-endian.
Bytes packRow(const PngSpec& spec, int row) {
  const int perRow = spec.width * channels(spec.colourType);
  Bytes out;
  int bits = 0, filled = 0;
  for (int i = 0; i < perRow; ++i) {
    const uint16_t sample = spec.samples.at(static_cast<size_t>(row) * perRow + i);
    if (spec.bitDepth == 16) {
      out.push_back(static_cast<unsigned char>(sample >> 8));
      out.push_back(static_cast<unsigned char>(sample & 0xFF));
    } else if (spec.bitDepth == 8) {
      out.push_back(static_cast<unsigned char>(sample));
    } else {
      // At depth 2 the samples 1, 2, 3 collect as 27 in six bits, and the end of the row shifts
      // that to 0x6C. A sample must fit the depth, or it would alter its neighbours. Depths 1, 2
      // and 4 divide 8, so a byte fills exactly.
      bits = (bits << spec.bitDepth) | sample;
      filled += spec.bitDepth;
      if (filled == 8) {
        out.push_back(static_cast<unsigned char>(bits));
        bits = filled = 0;
      }
    }
  }
  if (filled > 0) out.push_back(static_cast<unsigned char>(bits << (8 - filled)));
  return out;
}

void writeToBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but a null flush function would make libpng fall back on its own,
// which expects a FILE.
void flushNothing(png_structp) {}

}  // namespace

Bytes makePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here with a non-zero result; the structs are released before the
  // exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG fixture could not be written");
  }
  png_set_write_fn(png, &out, writeToBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
               spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Takes three bytes per colour and drops an incomplete triple at the end.
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
  png_color_16 grey{};
  grey.gray = static_cast<png_uint_16>(spec.greyTransparent);
  // Zero is a real grey level, so only a negative value means no transparent grey.
  if (spec.greyTransparent >= 0) png_set_tRNS(png, info, nullptr, 0, &grey);
  // The palette and transparency must be set before this call, which writes them out ahead of the
  // image data.
  png_write_info(png, info);
  std::vector<Bytes> rows;
  std::vector<png_bytep> pointers;
  for (int row = 0; row < spec.height; ++row) rows.push_back(packRow(spec, row));
  for (Bytes& row : rows) pointers.push_back(row.data());
  // Handing over all rows at once lets libpng make the interlace passes itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// `offset` is the chunk's big-endian length field, and the whole chunk must lie inside the buffer.
// The CRC covers the type and the data but not the length. For a header chunk at offset 8 with
// length 13, it runs over 17 bytes from offset 12 and is stored, high byte first, at 29 to 32.
void fixPngChunkCrc(Bytes* png, size_t offset) {
  const size_t length = (static_cast<size_t>((*png)[offset]) << 24) | (static_cast<size_t>((*png)[offset + 1]) << 16) |
                        (static_cast<size_t>((*png)[offset + 2]) << 8) | (*png)[offset + 3];
  const uLong crc = crc32(0L, png->data() + offset + 4, static_cast<uInt>(length + 4));
  for (int i = 0; i < 4; ++i) (*png)[offset + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

// ---------------------------------------------------------------- files
void writeBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // Only a failed open is reported; the write itself is not checked.
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace fixtures
