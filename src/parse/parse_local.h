// SPDX-License-Identifier: GPL-2.0-or-later
// Internals of the script reader: the scan over one block's text that every
// read operation shares, and the check numbers each operation reports.
#pragma once

#include "parse/parse.h"

namespace Parser {

// "//" at i, with both characters below `limit`.
inline bool commentAt(const char* text, int limit, int i) {
  return i + 1 < limit && text[i] == '/' && text[i + 1] == '/';
}

// The position of the line feed that ends a comment, or `limit` when the
// text ends first.
inline int commentEnd(const char* text, int limit, int i) {
  while (i < limit && text[i] != '\n') ++i;
  return i;
}

// The number each read operation reports for each of its checks. A check an
// operation does not make is 0.
struct CheckCodes {
  int windowEmpty;         // block too short to hold anything
  int keyComment;          // a comment runs to the window's end (key lookup)
  int keyWindowEnd;        // the key lookup ran to the window's end
  int keyNotFound;
  int keyNoValues;         // nothing behind the key
  int valueComment;        // a comment runs to the window's end (value lookup)
  int noOpening;           // no opening delimiter before the window's end
  int endAfterOpening;     // the window ends right behind the opening delimiter
  int endBeforeNumber;     // the window ends while skipping blanks
  int badValues;           // a comment or line feed where the value should be
  int badNumber;           // nothing the conversion understands
  int endAfterInnerNumber; // the window ends behind a vector's first or second number
  int endAfterLast;        // ... behind the last number, or inside a string
  int endAfterBlanks;      // ... while skipping blanks behind the last number
  int syntax;              // something other than the closing delimiter
  int notFlag;             // a flag other than 0 or 1
};

// A scan over the inside of one block. Lookups may start at positions below
// `window` (the block's length minus 2: the last character before the '}'
// is outside it); `readable` adds that last character, which the delimiter
// and comment tests may peek at. Nothing at or beyond `readable` is read.
struct Scan {
  const char* text;  // the character after the '{'
  int window;
  int readable;
  int pos;
  const CheckCodes* codes;
  const char* failText;  // set by a failed step
  int failCode;
  int keyPos;  // where findKey found the key; -1 before
};

Scan startScan(const char* block, int blockLength, const CheckCodes& codes);

// Each step returns false after recording its failure in the scan.
// Moves to the first character of the key, outside comments and nested
// blocks.
bool findKey(Scan* scan, const char* key);
// From the key to the first character of its value's text.
bool findValue(Scan* scan, int keyLength);
// One number of a value: conversion with "%f" (float) or "%i" (flag). An
// inner number (the first two of a vector) ends at the next blank; the last
// one must be followed by the closing delimiter.
bool readFloatNumber(Scan* scan, bool last, float* out);
bool readIntNumber(Scan* scan, bool last, int* out);
// The string value's text: *start and *length within scan->text.
bool readStringText(Scan* scan, int* start, int* length);

// Ends the program with the scan's failure when `required` is 1, naming
// the key's place (or the block's, when the key is not there).
void reportFailure(const Scan& scan, const char* key, int required);

}  // namespace Parser
