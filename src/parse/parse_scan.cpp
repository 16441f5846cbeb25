// SPDX-License-Identifier: GPL-2.0-or-later
// The scan behind every read operation: key lookup, value lookup, and the
// conversion of number and string values. Each step checks the window's
// end before it reads, so a malformed block can only fail, never make the
// scan read outside it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "parse/parse_local.h"

namespace Parser {
namespace {

bool fail(Scan* scan, const char* text, int code) {
  scan->failText = text;
  scan->failCode = code;
  return false;
}

bool endOfWindow(const Scan& scan) { return scan.pos >= scan.window; }
char current(const Scan& scan) { return scan.text[scan.pos]; }
bool commentHere(const Scan& scan) { return commentAt(scan.text, scan.readable, scan.pos); }

bool openingHere(const Scan& scan) {
  return scan.pos + 1 < scan.readable && current(scan) == '"' && scan.text[scan.pos + 1] == '<';
}

bool closingHere(const Scan& scan) {
  return scan.pos + 1 < scan.readable && current(scan) == '>' && scan.text[scan.pos + 1] == '"';
}

void skipComment(Scan* scan) { scan->pos = commentEnd(scan->text, scan->window, scan->pos); }

void skipBlanks(Scan* scan) {
  while (!endOfWindow(*scan) && current(*scan) == ' ') ++scan->pos;
}

// A nested block is skipped whole; the scan goes on at its '}'.
void skipNestedBlock(Scan* scan) {
  int length = 0;
  findBlock(scan->text + scan->pos, scan->readable - scan->pos, &length);
  scan->pos += length;
}

// The text the C conversion may consume from `pos`: leading white space and
// then the characters a number can be written with. Copying it keeps the
// conversion inside the block while giving exactly what the conversion would
// have read from the block itself.
std::string numberText(const Scan& scan) {
  int end = scan.pos;
  while (end < scan.readable && std::isspace(static_cast<unsigned char>(scan.text[end]))) ++end;
  while (end < scan.readable) {
    const unsigned char c = static_cast<unsigned char>(scan.text[end]);
    if (!std::isalnum(c) && std::strchr("+-._()", c) == nullptr) break;
    ++end;
  }
  return std::string(scan.text + scan.pos, scan.text + end);
}

// Up to the number: blanks only, and no comment or line feed.
bool reachNumber(Scan* scan) {
  const CheckCodes& codes = *scan->codes;
  skipBlanks(scan);
  if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endBeforeNumber);
  if (current(*scan) == '\n' || commentHere(*scan)) return fail(scan, "Parser::Bad values !", codes.badValues);
  return true;
}

// Behind a converted number, from its first character. Only a blank ends an
// inner number; the last one may also end at the closing delimiter, which
// must then follow after any blanks.
bool leaveNumber(Scan* scan, bool last) {
  const CheckCodes& codes = *scan->codes;
  if (!last) {
    while (!endOfWindow(*scan) && current(*scan) != ' ') ++scan->pos;
    if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endAfterInnerNumber);
    return true;
  }
  while (!endOfWindow(*scan) && current(*scan) != ' ' && !closingHere(*scan)) ++scan->pos;
  if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endAfterLast);
  skipBlanks(scan);
  if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endAfterBlanks);
  if (!closingHere(*scan)) return fail(scan, "Parser::Syntax error !", codes.syntax);
  return true;
}

}  // namespace

Scan startScan(const char* block, int blockLength, const CheckCodes& codes) {
  return Scan{block + 1, blockLength - 2, blockLength - 1, 0, &codes, nullptr, 0, -1};
}

bool findKey(Scan* scan, const char* key) {
  const CheckCodes& codes = *scan->codes;
  const int keyLength = static_cast<int>(std::strlen(key));
  if (scan->window < 1) return fail(scan, "Parser::Token have no values !", codes.windowEmpty);
  scan->pos = 0;
  while (true) {
    if (commentHere(*scan)) {
      skipComment(scan);
      if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.keyComment);
    }
    if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.keyWindowEnd);
    if (current(*scan) == '{') {
      skipNestedBlock(scan);
      continue;
    }
    if (scan->pos + keyLength >= scan->window) return fail(scan, "Parser::Key not found !", codes.keyNotFound);
    if (std::memcmp(scan->text + scan->pos, key, keyLength) == 0) {
      scan->keyPos = scan->pos;
      return true;
    }
    ++scan->pos;
  }
}

bool findValue(Scan* scan, int keyLength) {
  const CheckCodes& codes = *scan->codes;
  scan->pos += keyLength;
  // findKey only accepts a key that ends before the window's last character,
  // so this cannot fail after it; it keeps the value scan from ever starting
  // past the window.
  if (endOfWindow(*scan)) return fail(scan, "Parser::Key have no values !", codes.keyNoValues);
  // Other keys do not stop the scan: a key without a value takes the value
  // of the key after it.
  while (!openingHere(*scan)) {
    if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.noOpening);
    if (commentHere(*scan)) {
      skipComment(scan);
      if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.valueComment);
    }
    ++scan->pos;
  }
  scan->pos += 2;
  if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endAfterOpening);
  return true;
}

bool readFloatNumber(Scan* scan, bool last, float* out) {
  if (!reachNumber(scan)) return false;
  if (std::sscanf(numberText(*scan).c_str(), "%f", out) != 1)
    return fail(scan, "Parser::Bad values in token !", scan->codes->badNumber);
  return leaveNumber(scan, last);
}

bool readIntNumber(Scan* scan, bool last, int* out) {
  if (!reachNumber(scan)) return false;
  if (std::sscanf(numberText(*scan).c_str(), "%i", out) != 1)
    return fail(scan, "Parser::Bad values in token !", scan->codes->badNumber);
  return leaveNumber(scan, last);
}

bool readStringText(Scan* scan, int* start, int* length) {
  const CheckCodes& codes = *scan->codes;
  *start = scan->pos;
  while (true) {
    if (endOfWindow(*scan)) return fail(scan, "Parser::Unexpected end of token !", codes.endAfterLast);
    if (closingHere(*scan)) break;
    if (current(*scan) == '\n' || commentHere(*scan)) return fail(scan, "Parser::Bad values !", codes.badValues);
    ++scan->pos;
  }
  *length = scan->pos - *start;
  return true;
}

void reportFailure(const Scan& scan, const char* key, int required) {
  if (required != 1) return;
  char what[192];
  if (scan.keyPos >= 0) {
    std::snprintf(what, sizeof what, "key %s", key);
    fatalCheckAt(__LINE__, __FILE__, scan.failText, scan.failCode, scan.text + scan.keyPos, what);
  }
  std::snprintf(what, sizeof what, "the block has no key %s", key);
  fatalCheckAt(__LINE__, __FILE__, scan.failText, scan.failCode, scan.text - 1, what);
}

}  // namespace Parser
