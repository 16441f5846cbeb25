// SPDX-License-Identifier: GPL-2.0-or-later
// Key readers and value rules shared by the scene-script classes.
#include <cmath>
#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "parse/parse.h"
#include "show/scene_script_local.h"

namespace {

// The key as it stands in the file, with its double quotes.
struct QuotedKey {
  char text[128];
  // Room for 125 key characters besides the two quotes and the terminator; a longer key is cut and
  // loses its closing quote.
  explicit QuotedKey(const char* key) { std::snprintf(text, sizeof text, "\"%s\"", key); }
};

// Notes where the key stands, when it does and the block keeps a note.
const QuotedKey& noted(const ScriptBlock& b, const QuotedKey& key) {
  // Once 256 places are noted, further keys are still read but not recorded, so warnUnreadKeys
  // would list them as unread.
  if (b.read == nullptr || b.read->count >= KeysRead::kMax) return key;
  const char* place = Parser::keyPlace(key.text, b.text, b.length);
  if (place != nullptr) b.read->places[b.read->count++] = place;
  return key;
}

}  // namespace

float scriptFloat(const ScriptBlock& b, const char* key, int required) {
  // The temporary QuotedKey lives until the whole return expression is done, so the reference that
  // noted() hands back stays valid during the read.
  return Parser::readFloat(noted(b, QuotedKey(key)).text, required, b.text, b.length);
}

void scriptVector(const ScriptBlock& b, const char* key, int required, float out[3]) {
  const Vector3 v = Parser::readVector3(noted(b, QuotedKey(key)).text, required, b.text, b.length);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

int scriptFlag(const ScriptBlock& b, const char* key) {
  return Parser::readBool(noted(b, QuotedKey(key)).text, 0, b.text, b.length);
}

char* scriptString(const ScriptBlock& b, const char* key, int required) {
  return Parser::readString(noted(b, QuotedKey(key)).text, required, b.text, b.length);
}

void scriptBadValue(int line, const char* file, const ScriptBlock& b, const char* key, const char* rule) {
  const char* at = Parser::keyPlace(QuotedKey(key).text, b.text, b.length);
  char what[256];
  if (at != nullptr)
    std::snprintf(what, sizeof what, "key \"%s\" must be %s", key, rule);
  else
    std::snprintf(what, sizeof what, "the block has no key \"%s\" (%s)", key, rule);
  fatalErrorAt(line, file, "Bad value !", at != nullptr ? at : b.text, what);
}

void releaseScriptString(char* text) {
  if (text != nullptr) TRACKED_FREE(text);
}

int truncateValue(float value) {
  // Only NaN differs from itself. It has to go before the cast, which is undefined for NaN and for
  // values outside int's range.
  if (!(value == value)) return 0;
  // The largest float below 2^31; the next one up is 2^31 itself, which no int holds.
  if (value >= 2147483520.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(value);
}

int roundValue(float value) { return truncateValue(value + 0.5f); }

float clampUnit(float value) {
  if (!(value > 0.0f)) return 0.0f;  // NaN as well
  return value > 1.0f ? 1.0f : value;
}

float atLeast(float value, float least) { return value >= least ? value : least; }

bool allZero(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

void scaleToUnit(float v[3]) {
  // Summed in double because a float square overflows early: 1e30 squared is 1e60, far past
  // float's range.
  const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  if (length > 0.0)
    for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(v[i] / length);
}

FrameRange* readFrameRanges(const ScriptBlock& b) {
  FrameRange* head = nullptr;
  for (int i = 0;; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "FrameRange_%i", i);
    float v[3];
    scriptVector(b, key, 0, v);
    // A gap ends the list: with FrameRange_0 and FrameRange_2 only the first is read. The third
    // component counts in this test alone, so (0, 0, 1) is kept as the range 0 to 0.
    if (allZero(v)) break;
    auto* r = static_cast<FrameRange*>(TRACKED_MALLOC(static_cast<int>(sizeof(FrameRange))));
    if (r == nullptr) FATAL("Null pointer !");
    r->begin = v[0];
    r->end = v[1];
    r->next = head;
    head = r;
  }
  return head;
}

void readPlacementKeys(const ScriptBlock& b, PlacementKeys* out) {
  scriptVector(b, "origin", 0, out->origin);
  scriptVector(b, "axis", 0, out->axis);
  if (allZero(out->axis)) out->axis[0] = 1.0f;
  scaleToUnit(out->axis);
  scriptVector(b, "scale", 0, out->scale);
  // Each component defaults by itself: (2, 0, 0) becomes (2, 1, 1).
  for (float& c : out->scale)
    if (c == 0.0f) c = 1.0f;
  out->angle = scriptFloat(b, "angle", 0);
  out->emitterName = scriptString(b, "emitername", 0);
}

// The keys must have been filled by readPlacementKeys first, since emitterName has no initial
// value. Clearing it afterwards makes a second release do nothing.
void releasePlacementKeys(PlacementKeys* keys) {
  releaseScriptString(keys->emitterName);
  keys->emitterName = nullptr;
}
