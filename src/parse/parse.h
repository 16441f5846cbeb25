// SPDX-License-Identifier: GPL-2.0-or-later
// The reader of every text data file except the timeline: scene scripts,
// layout files, material descriptions and frame lists.
//
// A file is read whole into memory (readTextFile). findBlock finds a
// brace-delimited block in it; the read operations look a key up inside the
// block and convert the value that follows it. There is no tokenizer: every
// lookup scans the block's text again from its start, so keys may come in
// any order and lookups may be repeated.
//
// Syntax, as the readers see it:
//   - a block is a '{' and its matching '}'; braces inside "//" comments do
//     not count, braces inside values do;
//   - "//" starts a comment running to the line feed;
//   - a key is matched byte for byte, and the double quotes around the word
//     belong to it: callers pass "\"frameloop\"", so "\"name\"" never matches
//     inside "\"emitername\"";
//   - the value of a key is the first "\"<" after it, up to ">\"";
//   - keys inside nested blocks and inside comments are never found.
//
// `required` is 1 when a problem must end the program: the message is the
// failure's text and the number of the failing check, as
// " Parser::Key not found ! -- line 266 ", and the line after it names the
// file and line of the key (of the block, when the key is missing) through
// the fatal routine's place of reading. Any other value makes every
// failure silent, with a zero result indistinguishable from a missing key.
//
// The buffer convention: the byte just past a text's length is readable
// and is zero (readTextFile guarantees it). The readers never look outside
// the block they are given, whatever it holds.
#pragma once

#include "math/math.h"

namespace Parser {

// The first '{' of `text` that is not inside a comment, or null when there is
// none. `blockLength` receives the offset of its matching '}'. A block that
// is not closed before `length` is always fatal ("Unexpected end of file").
const char* findBlock(const char* text, int length, int* blockLength);

// Block readers: `block` points at the '{', `blockLength` is the offset of
// its '}' (as findBlock reports them).
float readFloat(const char* key, int required, const char* block, int blockLength);
// (0, 0, 0) on a silent failure, never a partly read vector.
Vector3 readVector3(const char* key, int required, const char* block, int blockLength);
// 0 or 1; 0 on a silent failure.
int readBool(const char* key, int required, const char* block, int blockLength);
// A new zero-terminated string from the allocation tracker, owned by the
// caller and released with debugFree; null on a silent failure. The empty
// value gives "", not null.
char* readString(const char* key, int required, const char* block, int blockLength);

// A data file read whole: `text` is a tracked block of length + 1 bytes
// whose last byte is zero.
struct TextFile {
  char* text;
  int length;
};

enum class FileStatus { kRead, kCannotOpen, kReadError };

// Reads the data file `name` (resolved like every data file, ignoring case)
// without text translation. An empty file is a read error. On success the
// caller owns out->text and releases it with freeTextFile; on failure *out is
// left empty and the caller reports the failure with its own check number.
FileStatus readTextFile(const char* name, TextFile* out);
void freeTextFile(TextFile* file);

// Ends the program with the readers' message format, " TEXT -- line CODE ",
// reporting the caller's place. For the callers' own file-level checks.
[[noreturn]] void fatalCheck(int line, const char* file, const char* text, int code);
// The same with the place in the file it concerns (see fatalErrorAt).
[[noreturn]] void fatalCheckAt(int line, const char* file, const char* text, int code, const char* at,
                               const char* what);

// Where `key` stands in the block (the first occurrence the readers would
// find), or null: for callers that refuse a value and name its line.
const char* keyPlace(const char* key, const char* block, int blockLength);

}  // namespace Parser

#define PARSER_FATAL(text, code) Parser::fatalCheck(__LINE__, __FILE__, (text), (code))
