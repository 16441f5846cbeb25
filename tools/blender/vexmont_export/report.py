# SPDX-License-Identifier: GPL-2.0-or-later
"""What the export could not carry over, said once per thing: printed on
standard output as it is found, and kept so that the operator can show
each line in Blender's report area afterwards."""


class Report:
    def __init__(self):
        self.lines = []  # (level, text); level is "INFO", "WARNING" or "ERROR"

    def _add(self, level, text):
        if (level, text) in self.lines:
            return
        self.lines.append((level, text))
        print("vexmont export: %s: %s" % (level.lower(), text), flush=True)

    def info(self, text):
        self._add("INFO", text)

    def warning(self, text):
        self._add("WARNING", text)

    def error(self, text):
        self._add("ERROR", text)

    def has_errors(self):
        return any(level == "ERROR" for level, _ in self.lines)

    def send_to(self, operator):
        """Blender's report area: one entry per line."""
        for level, text in self.lines:
            operator.report({level}, text)


class ExportError(Exception):
    """A problem that leaves nothing worth writing (no camera, no mesh)."""
