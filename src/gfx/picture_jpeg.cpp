// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG pictures through libjpeg, with the library's fatal-error handler
// replaced: an error logs, lets the library word its own message (into the
// log, not standard error) and jumps back to the loader, which releases
// everything and fails.
//
// A premature end of the data is only a warning to the library: it pads
// what is missing with grey. Here a truncated file fails instead of showing
// a half-grey picture, but only when something is really missing: many
// writers drop the end-of-image marker, and a file whose scans are all
// there decodes in full. So the end of the data is noted rather than
// fatal, and the load fails (with the library's premature-end message) when
// the library complains about anything after it (its Huffman decoder then
// had to make up scan data) or when the scans that did arrive do not cover
// the picture. Arithmetic-coded files still fail at any premature end.
//
// setjmp/longjmp skip C++ destructors, so the decoding function holds no
// object that has one; the pixel pointer is volatile because it changes
// between the setjmp and a possible jump.
#include <csetjmp>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <vector>
// jpeglib.h relies on size_t and FILE being declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "gfx/picture.h"
#include "gfx/picture_local.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr library;  // first, so that the library's pointer is ours
  std::jmp_buf jump;
  bool dataEnded = false;  // the library asked for bytes past the end
};

ErrorManager* errorsOf(j_common_ptr info) { return reinterpret_cast<ErrorManager*>(info->err); }

void logLibraryMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  writeLog("\n FreeJPG: -- %s ", text);
}

[[noreturn]] void onFatalError(j_common_ptr info) {
  writeLog("\n FreeJPG: -- Any error !");
  // Whatever the library trips over once the data has run out (a missing
  // scan header, say) comes of the file being cut, and is reported so.
  if (errorsOf(info)->dataEnded) info->err->msg_code = JWRN_JPEG_EOF;
  (*info->err->output_message)(info);
  std::longjmp(errorsOf(info)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  ErrorManager* errors = errorsOf(info);
  // After the end of the data the library only has its own stand-in end
  // marker left: any warning now (a scan that wanted more bits, a second
  // request for bytes) means it is filling in data the file lacks.
  if (level < 0 && errors->dataEnded) onFatalError(info);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
    errors->dataEnded = true;
    // The arithmetic decoder feeds itself zeros past the end without a
    // word, so there nothing tells a cut scan from a lost end marker.
    if (reinterpret_cast<j_decompress_ptr>(info)->arith_code) onFatalError(info);
    ++info->err->num_warnings;  // logged only if the picture turns out incomplete
    return;
  }
  // Other warnings and trace lines as the library would handle them.
  if (level < 0) {
    if (info->err->num_warnings == 0 || info->err->trace_level >= 3) (*info->err->output_message)(info);
    ++info->err->num_warnings;
  } else if (info->err->trace_level >= level) {
    (*info->err->output_message)(info);
  }
}

void convertRow(const JSAMPLE* row, int width, int components, uint32_t* target) {
  for (int x = 0; x < width; ++x) {
    if (components == 1) {
      target[x] = static_cast<uint32_t>(row[x]) * 0x010101u;
    } else {
      const JSAMPLE* rgb = row + static_cast<size_t>(x) * 3;
      target[x] = (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
    }
  }
}

// Huffman-coded data spends at least one bit on every 8x8 block of every
// component, so a file too short for the blocks its header promises is cut
// or lying; refusing it before the picture is allocated keeps a few damaged
// bytes from claiming up to a gigabyte. Arithmetic coding has no such floor.
bool dataCanHoldBlocks(const jpeg_decompress_struct& info, size_t size) {
  if (info.arith_code) return true;
  uint64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i)
    blocks += uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
  return blocks <= uint64_t{size} * 8;
}

// Whether the scans read so far give every component in full. A
// progressive file refines each coefficient over several scans, and the
// library keeps the last bit position reached for each (-1 before any);
// the final refinement reaches bit 0. Sequential scans carry their
// components whole, and the library keeps a component's quantisation
// table from the first scan that has it. (A single-scan file is complete
// once its one scan has started.)
bool scansComplete(const jpeg_decompress_struct& info) {
  for (int c = 0; c < info.num_components; ++c) {
    if (info.progressive_mode) {
      for (int k = 0; k < DCTSIZE2; ++k)
        if (info.coef_bits[c][k] != 0) return false;
    } else if (info.comp_info[c].quant_table == nullptr) {
      return false;
    }
  }
  return true;
}

// Creates the decompressor and destroys it again on every path.
int decode(jpeg_decompress_struct* info, ErrorManager* errors, const unsigned char* data, size_t size,
           Picture* picture) {
  uint32_t* volatile pixels = nullptr;
  if (setjmp(errors->jump)) {
    if (pixels != nullptr) TRACKED_FREE(pixels);
    jpeg_destroy_decompress(info);
    return 0;
  }
  jpeg_create_decompress(info);
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  if (!pictureSideValid(info->image_width) || !pictureSideValid(info->image_height) ||
      !dataCanHoldBlocks(*info, size)) {
    jpeg_destroy_decompress(info);
    return 0;
  }
  jpeg_start_decompress(info);
  const int components = info->output_components;
  if (components != 1 && components != 3) {
    writeLog("\n FreeJPG: -- Unsupported num of components !");
    jpeg_destroy_decompress(info);
    return 0;
  }
  const int width = static_cast<int>(info->output_width);
  const int height = static_cast<int>(info->output_height);
  pixels = static_cast<uint32_t*>(TRACKED_MALLOC(width * height * 4));  // at most 2^30 bytes
  // Released by the library with the decompressor.
  JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width * components), 1);
  while (info->output_scanline < info->output_height) {
    const int y = static_cast<int>(info->output_scanline);
    // Memory input never suspends, so every call yields a row.
    if (jpeg_read_scanlines(info, row, 1) != 1) ERREXIT(info, JERR_BAD_STATE);
    convertRow(row[0], width, components, pixels + static_cast<size_t>(y) * width);
  }
  // A multi-scan file was read whole before the first row came out; a file
  // that ended between two of its scans gave no warning past the end, only
  // a picture some scans never reached.
  if (errors->dataEnded && !scansComplete(*info)) onFatalError(reinterpret_cast<j_common_ptr>(info));
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  picture->width = width;
  picture->height = height;
  picture->pixels = pixels;
  return 1;
}

}  // namespace

int readJpegMemory(const unsigned char* data, size_t size, Picture* picture) {
  if (picture == nullptr) return 0;
  *picture = Picture{};
  // Zeroed, so that destroying it after a failed creation is harmless.
  jpeg_decompress_struct info{};
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.library);
  errors.library.error_exit = onFatalError;
  errors.library.output_message = logLibraryMessage;
  errors.library.emit_message = onMessage;
  // Empty or missing data fails inside, through the error handler.
  return decode(&info, &errors, data, size, picture);
}

int readJpeg(const char* path, Picture* picture) {
  if (picture != nullptr) *picture = Picture{};
  std::vector<unsigned char> bytes;
  if (!readPictureFile(path, &bytes)) {
    writeLog("\n FreeJPG: -- Cannot open %s ", path != nullptr ? path : "(null)");
    return 0;
  }
  return readJpegMemory(bytes.data(), bytes.size(), picture);
}
