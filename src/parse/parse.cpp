// SPDX-License-Identifier: GPL-2.0-or-later
// The four read operations. Each runs the shared scan with its own check
// numbers, so that a fatal message names the exact check that failed.
#include <cstdio>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "parse/parse_local.h"

namespace Parser {
namespace {

// In the field order of CheckCodes; 0 where an operation makes no such check.
constexpr CheckCodes kVectorCodes{217, 232, 242, 266, 286, 303, 313, 327, 339, 348, 355, 366, 385, 398, 409, 0};
constexpr CheckCodes kFloatCodes{451, 466, 476, 499, 519, 536, 546, 560, 570, 579, 586, 0, 599, 612, 623, 0};
constexpr CheckCodes kBoolCodes{646, 661, 671, 693, 713, 730, 740, 754, 764, 773, 780, 0, 793, 806, 817, 824};
constexpr CheckCodes kStringCodes{847, 863, 873, 895, 915, 932, 942, 956, 0, 974, 0, 0, 967, 0, 0, 0};

// Key and value lookup, leaving the scan at the value's first character.
bool locateValue(Scan* scan, const char* key) {
  return findKey(scan, key) && findValue(scan, static_cast<int>(std::strlen(key)));
}

}  // namespace

float readFloat(const char* key, int required, const char* block, int blockLength) {
  Scan scan = startScan(block, blockLength, kFloatCodes);
  float value = 0.0f;
  if (locateValue(&scan, key) && readFloatNumber(&scan, true, &value)) return value;
  reportFailure(scan, key, required);
  return 0.0f;
}

Vector3 readVector3(const char* key, int required, const char* block, int blockLength) {
  Scan scan = startScan(block, blockLength, kVectorCodes);
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (locateValue(&scan, key) && readFloatNumber(&scan, false, &v[0]) &&
      readFloatNumber(&scan, false, &v[1]) && readFloatNumber(&scan, true, &v[2]))
    return Vector3{v[0], v[1], v[2]};
  reportFailure(scan, key, required);
  return Vector3{0.0f, 0.0f, 0.0f};
}

int readBool(const char* key, int required, const char* block, int blockLength) {
  Scan scan = startScan(block, blockLength, kBoolCodes);
  int value = 0;
  if (locateValue(&scan, key) && readIntNumber(&scan, true, &value)) {
    if (value == 0 || value == 1) return value;
    scan.failText = "Parser::Invalid value [0 or 1 only] !";
    scan.failCode = kBoolCodes.notFlag;
  }
  reportFailure(scan, key, required);
  return 0;
}

char* readString(const char* key, int required, const char* block, int blockLength) {
  Scan scan = startScan(block, blockLength, kStringCodes);
  int start = 0, length = 0;
  if (!locateValue(&scan, key) || !readStringText(&scan, &start, &length)) {
    reportFailure(scan, key, required);
    return nullptr;
  }
  // The tracked block comes zero-filled: the extra byte terminates it.
  char* copy = static_cast<char*>(TRACKED_MALLOC(length + 1));
  if (copy == nullptr) FATAL("Null pointer !");
  std::memcpy(copy, scan.text + start, static_cast<size_t>(length));
  return copy;
}

void fatalCheck(int line, const char* file, const char* text, int code) {
  fatalCheckAt(line, file, text, code, nullptr, nullptr);
}

void fatalCheckAt(int line, const char* file, const char* text, int code, const char* at, const char* what) {
  char message[256];
  std::snprintf(message, sizeof message, " %s -- line %i ", text, code);
  fatalErrorAt(line, file, message, at, what);
}

const char* keyPlace(const char* key, const char* block, int blockLength) {
  Scan scan = startScan(block, blockLength, kStringCodes);
  return findKey(&scan, key) ? scan.text + scan.keyPos : nullptr;
}

}  // namespace Parser
