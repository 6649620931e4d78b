#!/usr/bin/env python3
"""Writes resources/Presets.xml, the factory program bank, from the knob table in programs.md.

Run after editing a row:  python3 resources/presets/make_presets.py
Values are given in the units a user sees on the knobs and are turned into the normalised
0..1 numbers the parameters store, the way JUCE's NormalisableRange<float> does it
(snap to the interval, then skew), in single precision. A '-' leaves the attribute out.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "Presets.xml")

TABLE = os.path.join(HERE, "programs.md")

# The knob table's sections and the normalised category each stands for.
CATEGORIES = [("Halls", 0.0), ("Spaces", 0.5), ("Effects", 1.0)]

# The three programs that are fixed to the digit, in stored normalised form.
RAW = {
    "Church Ambience": dict(
        parHighCut="1.0", parDecay="0.3985527455806732", parEchoDelay="0.2257685214281082",
        parEchoDelayBPM="0.5", parEchoFeedback="0.6679688096046448", parEchoBounce="1.0", parMono="0.0",
        parLRCross="1.0", parEchoGain="0.316405862569809", parLowCut="0.4243893921375275",
        parSpread="0.61328125", parPitch="0.5", parAurDelay="0.0", parLowDamp="0.2109375",
        parHighDamp="0.6328125596046448", parDry="1.0", parWet="0.4375000298023224", parBeats="0.0",
        parAnimate="1.0", parCrossFeed="1.0"),
    "Piano Classic": dict(
        parHighCut="0.4595248699188232", parDecay="0.6094902753829956", parEchoDelay="0.5421748161315918",
        parEchoDelayBPM="0.3333333432674408", parEchoFeedback="0.5120945572853088", parEchoBounce="0.5",
        parMono="0.0", parLRCross="1.0", parEchoGain="0.4218747913837433", parLowCut="0.2485777884721756",
        parSpread="0.81640625", parPitch="0.5", parAurDelay="0.07000000029802322", parLowDamp="0.89453125",
        parHighDamp="0.3515625298023224", parDry="1.0", parWet="0.4726562798023224", parBeats="1.0",
        parAnimate="1.0", parCrossFeed="1.0"),
    "Sci-fi Space": dict(
        parHighCut="0.952260434627533", parDecay="0.0", parEchoDelay="0.5773310661315918",
        parEchoFeedback="0.4417820572853088", parEchoBounce="0.5", parEchoGain="0.4218749105930328",
        parLowCut="0.0", parSpread="1.0", parAurDelay="0.4566449224948883", parLowDamp="0.5",
        parHighDamp="0.4999999701976776", parDry="0.3320313096046448", parWet="0.68359375", parBeats="0.0",
        parCrossFeed="1.0"),
}

ATTRIBUTE_ORDER = ["parHighCut", "parDecay", "parEchoDelay", "parEchoDelayBPM", "parEchoFeedback",
                   "parEchoBounce", "parMono", "parLRCross", "parEchoGain", "parLowCut", "parSpread",
                   "parPitch", "parAurDelay", "parLowDamp", "parHighDamp", "parDry", "parWet", "parBeats",
                   "parAnimate", "parCategory", "parCrossFeed"]

ALWAYS = ["parHighCut", "parDecay", "parEchoDelay", "parEchoFeedback", "parEchoBounce", "parEchoGain",
          "parLowCut", "parSpread", "parCrossFeed", "parAurDelay", "parLowDamp", "parHighDamp", "parDry",
          "parWet", "parCategory", "parBeats"]

EXPECTED_MISSING = {"parLRCross": 1, "parPitch": 1, "parMono": 6, "parEchoDelayBPM": 26, "parAnimate": 40}


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def skewed(start, end, interval, skew, symmetric=False):
    """NormalisableRange<float>::convertTo0to1 (snapToLegalValue (v)) of a range built from these values."""
    start, end, interval, skew = f32(start), f32(end), f32(interval), f32(skew)

    def to0to1(v):
        v = f32(v)
        if interval > 0:
            v = f32(start + f32(interval * math.floor(f32(f32(v - start) / interval) + 0.5)))
        v = start if (v <= start or end <= start) else (end if v >= end else v)
        proportion = min(1.0, max(0.0, f32(f32(v - start) / f32(end - start))))
        if skew == 1.0:
            return proportion
        if not symmetric:
            return f32(math.pow(proportion, skew))
        distance = f32(2.0 * proportion - 1.0)
        sign = -1.0 if distance < 0 else 1.0
        return f32(f32(1.0 + f32(math.pow(abs(distance), skew)) * sign) / 2.0)

    return to0to1


def gain(db, floor=-100.0):
    return f32(math.pow(10.0, f32(db / 20.0))) if db > floor else 0.0


def linear_db(db):
    return min(1.0, max(0.0, f32(gain(db) / gain(0.0))))


def square_law_db(db):
    return min(1.0, max(0.0, f32(math.sqrt(f32(gain(db) / gain(0.0))))))


def beats_from_0to1(v, end=30.0):
    b = math.floor(f32(v * end))
    h = end * 0.5
    return f32((1.0 - h) + b) if b >= h else f32(1.5 / f32((h + 1.0) - b))


def beats(x, end=30.0):
    """The middle of the value's step, so the parameter's floor lands on it whatever the rounding."""
    w = 1.0 - 1.5 / x if x < 1.0 else x - 1.0
    step = round(0.5 * end + w)
    v = 1.0 if step >= end else f32((step + 0.5) / end)
    if abs(beats_from_0to1(v) - x) > 1.0e-3 * x:
        sys.exit("%s beats is not a value the beat range can take" % x)
    return v


def switch(x):
    return 1.0 if float(x) >= 0.5 else 0.0


CONVERT = {
    "hiCut": ("parHighCut", skewed(0, 23000, 1, 0.35)),
    "decay": ("parDecay", skewed(0.1, 120, 0, 0.3)),
    "echo": ("parEchoDelay", skewed(0.1, 3000, 0, 0.5)),
    "beats": ("parEchoDelayBPM", beats),
    "fb": ("parEchoFeedback", skewed(0, 99.9, 0, 3)),
    "bounce": ("parEchoBounce", switch),
    "mono": ("parMono", switch),
    "lrX": ("parLRCross", switch),
    "echoDb": ("parEchoGain", square_law_db),
    "loCut": ("parLowCut", skewed(0, 23000, 1, 0.35)),
    "spread": ("parSpread", skewed(0, 1, 0, 1)),
    "pitch": ("parPitch", skewed(-1, 1, 0, 0.5, symmetric=True)),
    "pre": ("parAurDelay", skewed(0, 1000, 1, 1)),
    "loDamp": ("parLowDamp", skewed(0, 1, 0, 1)),
    "hiDamp": ("parHighDamp", skewed(0, 1, 0, 2)),
    "dryDb": ("parDry", linear_db),
    "wetDb": ("parWet", square_law_db),
    "sync": ("parBeats", switch),
    "anim": ("parAnimate", switch),
}


def number(x):
    """A float widened to double, written the way XmlElement writes doubles."""
    return repr(float(f32(x)))


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def sections(text):
    """The table lines of each '## Category' section of the knob table, by category name."""
    found, current = {}, None
    for line in text.splitlines():
        if line.startswith("## "):
            current = found.setdefault(line[3:].strip(), [])
        elif current is not None and line.strip().startswith("|"):
            current.append(line.strip())
    return found


def parse(lines, category):
    header = cells_of(lines[0])
    programs = []
    for line in lines[1:]:
        cells = cells_of(line)
        if all(set(c) <= set("-:") for c in cells):
            continue  # the markdown separator row
        name = cells[0]
        if cells[1] == "raw":
            attributes = dict(RAW[name])
        else:
            if len(cells) != len(header):
                sys.exit("row '%s' has %d cells, the header %d" % (name, len(cells), len(header)))
            attributes = {"parCrossFeed": "1.0"}
            for column, cell in zip(header[1:], cells[1:]):
                if cell == "-":
                    continue
                attribute, convert = CONVERT[column]
                attributes[attribute] = number(convert(float(cell)))
        attributes["parCategory"] = number(category)
        programs.append((name, attributes))
    return programs


def check(programs):
    if len(programs) != 64:
        sys.exit("the bank needs 64 programs, the table has %d" % len(programs))
    names = [n for n, _ in programs]
    if len(set(n.lower() for n in names)) != 64:
        sys.exit("program names must differ")
    for name, attributes in programs:
        if not all(ord(c) < 128 for c in name):
            sys.exit("program names are plain ASCII: %s" % name)
        for a in ALWAYS:
            if a not in attributes:
                sys.exit("%s lacks %s" % (name, a))
        if float(attributes["parBeats"]) >= 0.5 and "parEchoDelayBPM" not in attributes:
            sys.exit("%s syncs to the tempo and so needs its beat value" % name)
    for a, count in EXPECTED_MISSING.items():
        missing = sum(1 for _, attributes in programs if a not in attributes)
        if missing != count:
            sys.exit("%s is missing in %d programs, the bank wants %d" % (a, missing, count))


def escape(text):
    return text.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def main():
    with open(TABLE, encoding="ascii") as f:
        tables = sections(f.read())
    programs = []
    for title, category in CATEGORIES:
        if title not in tables:
            sys.exit("%s has no '## %s' table" % (TABLE, title))
        programs += parse(tables[title], category)
    check(programs)

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<presets>"]
    for index, (name, attributes) in enumerate(programs):
        fields = ['currentProgram="%d"' % index, 'programName="%s"' % escape(name)]
        fields += ['%s="%s"' % (a, attributes[a]) for a in ATTRIBUTE_ORDER if a in attributes]
        lines.append("  <program%d %s/>" % (index, " ".join(fields)))
    lines.append("</presets>")

    with open(OUTPUT, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d programs to %s" % (len(programs), os.path.normpath(OUTPUT)))


if __name__ == "__main__":
    main()
