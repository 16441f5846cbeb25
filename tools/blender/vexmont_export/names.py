# SPDX-License-Identifier: GPL-2.0-or-later
"""Names as the format holds them: objects, lights and cameras in ten
characters, materials in sixteen, pictures in DOS 8.3 form; plain ASCII and
unique within their kind, since the player finds everything by exact name."""

import os
import re

OBJECT_NAME_LIMIT = 10
MATERIAL_NAME_LIMIT = 16
PICTURE_STEM_LIMIT = 8


def _ascii(name, allowed):
    return re.sub(allowed, "_", name.encode("ascii", "replace").decode("ascii"))


class UniqueNames:
    """Hands out names no longer than `limit`, each one once (compared
    ignoring case when `fold_case`, as picture files are found)."""

    def __init__(self, limit, allowed=r"[^0-9A-Za-z_\-. ]", fold_case=False):
        self.limit = limit
        self.allowed = allowed
        self.fold_case = fold_case
        self.taken = set()

    def _key(self, name):
        return name.upper() if self.fold_case else name

    def take(self, wanted, suffix=""):
        base = _ascii(wanted, self.allowed).strip() or "OBJ"
        candidate = base[: self.limit - len(suffix)] + suffix
        number = 1
        while self._key(candidate) in self.taken:
            tail = "~%d" % number
            candidate = base[: self.limit - len(suffix) - len(tail)] + tail + suffix
            number += 1
        self.taken.add(self._key(candidate))
        return candidate


def picture_name(taken, path, extension):
    """An 8.3 name in capitals for the picture at `path`, with `extension`
    (".PNG", ".JPG", ...)."""
    stem = os.path.splitext(os.path.basename(path))[0]
    stem = re.sub(r"[^0-9A-Za-z]", "", stem).upper() or "PICTURE"
    return taken.take(stem, extension.upper())
