// SPDX-License-Identifier: GPL-2.0-or-later
// Finding a block: the first '{' outside comments and its matching '}'.
#include "parse/parse_local.h"

namespace Parser {
namespace {

// An unclosed block leaves nothing sensible to read from the whole file, so
// it ends the program whatever the callers' `required` flags say.
[[noreturn]] void unexpectedEnd(int code) {
  fatalCheck(__LINE__, __FILE__, "Parser::Unexpected end of file !", code);
}

// The position of the first '{' outside comments, or `length`.
int openingBrace(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (commentAt(text, length, i)) {
      i = commentEnd(text, length, i);
      if (i >= length) break;
    }
    if (text[i] == '{') return i;
  }
  return length;
}

}  // namespace

const char* findBlock(const char* text, int length, int* blockLength) {
  const int start = openingBrace(text, length);
  if (start >= length) return nullptr;

  int depth = 0;
  for (int i = start; i < length; ++i) {
    if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      *blockLength = i - start;
      return text + start;
    }
    if (commentAt(text, length, i)) {
      i = commentEnd(text, length, i);
      if (i >= length) unexpectedEnd(1033);
    }
  }
  unexpectedEnd(1042);
}

}  // namespace Parser
