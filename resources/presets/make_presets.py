#!/usr/bin/env python3
"""Writes resources/Presets.xml, the factory program bank, from the musical table below.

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

# Musical columns (a '-' omits the attribute from the program):
#   hiCut, loCut Hz | decay s | echo ms | beats (echo length in beats) | fb % | bounce, mono, lrX, sync, anim 0/1
#   echoDb, dryDb, wetDb dB (-100 is off) | spread 0..1 | pitch -1..1 | pre (input delay) ms | loDamp, hiDamp 0..1
# Rows stand in bank order: Halls, then Spaces, then Effects, each sorted by name ignoring case.
HALLS = """
| name                 | hiCut | decay | echo | beats | fb | bounce | mono | lrX | echoDb | loCut | spread | pitch | pre | loDamp | hiDamp | dryDb | wetDb | sync | anim |
| Church Ambience      | raw   |
| Concert Bright       | 20000 | 2.6   | 250  | 1     | 30 | 0      | 0    | 1   | -100   | 120   | 0.75   | 0     | 25  | 0.30   | 0.35   | 0     | -13   | 0    | 1    |
| Concert Hall         | 12000 | 3.0   | 250  | 1     | 30 | 0      | 0    | 1   | -100   | 80    | 0.80   | 0     | 30  | 0.35   | 0.55   | 0     | -13   | 0    | -    |
| Domed Room           | 9000  | 4.5   | 300  | -     | 30 | 0      | 0    | 1   | -100   | 100   | 0.70   | 0     | 40  | 0.30   | 0.60   | 0     | -14   | 0    | -    |
| Empty Apartment      | 14000 | 1.2   | 120  | 1     | 20 | 0      | 0    | 0   | -100   | 150   | 0.35   | 0     | 8   | 0.50   | 0.30   | 0     | -12   | 0    | 1    |
| Guitar Room          | 10000 | 1.0   | 120  | -     | 20 | 0      | 0    | 0   | -100   | 200   | 0.30   | 0     | 12  | 0.55   | 0.55   | 0     | -11   | 0    | -    |
| Hall - Bright        | 21000 | 3.2   | 250  | 1     | 30 | 0      | 0    | 1   | -100   | 150   | 0.85   | 0     | 28  | 0.35   | 0.20   | 0     | -14   | 0    | -    |
| Hall - Damped        | 6000  | 2.8   | 250  | -     | 30 | 0      | 0    | 1   | -100   | 90    | 0.80   | 0     | 28  | 0.40   | 0.78   | 0     | -12   | 0    | -    |
| Hall - Echo          | 11000 | 2.8   | 375  | 0.75  | 35 | 1      | 0    | 1   | -14    | 120   | 0.80   | 0     | 24  | 0.35   | 0.55   | 0     | -14   | 1    | 1    |
| Huge Cathedral       | 5000  | 12    | 400  | 1     | 30 | 0      | 0    | 1   | -100   | 60    | 1.00   | 0     | 80  | 0.15   | 0.75   | 0     | -15   | 0    | 1    |
| Museum Tour          | 9000  | 3.8   | 300  | -     | 30 | 0      | 0    | 1   | -100   | 100   | 0.75   | 0     | 45  | 0.30   | 0.60   | 0     | -15   | 0    | -    |
| Office               | 8000  | 0.6   | 80   | -     | 20 | 0      | -    | 0   | -100   | 200   | 0.25   | 0     | 5   | 0.60   | 0.65   | 0     | -12   | 0    | -    |
| Room                 | 12000 | 0.9   | 100  | 1     | 20 | 0      | 0    | 0   | -100   | 120   | 0.40   | 0     | 6   | 0.50   | 0.50   | 0     | -11   | 0    | 1    |
| Room - Bright        | 20000 | 0.9   | 100  | -     | 20 | 0      | 0    | 0   | -100   | 180   | 0.40   | 0     | 6   | 0.55   | 0.15   | 0     | -12   | 0    | -    |
| Room - damped        | 5000  | 0.8   | 100  | -     | 20 | 0      | 0    | 0   | -100   | 120   | 0.40   | 0     | 6   | 0.50   | 0.80   | 0     | -10   | 0    | -    |
| Room - small         | 11000 | 0.45  | 60   | 1     | 20 | 0      | 0    | 0   | -100   | 150   | 0.15   | 0     | 2   | 0.55   | 0.50   | 0     | -10   | 0    | -    |
| Shiny corridor       | 19000 | 1.8   | 60   | 1     | 25 | 1      | 0    | 1   | -100   | 300   | 0.55   | 0     | 10  | 0.60   | 0.10   | 0     | -13   | 0    | -    |
| Tiled Bathroom       | 16000 | 1.4   | 40   | -     | 20 | 0      | -    | 0   | -100   | 150   | 0.20   | 0     | 3   | 0.40   | 0.15   | 0     | -11   | 0    | -    |
| Venue                | 10000 | 2.0   | 200  | 1     | 25 | 0      | 0    | 1   | -100   | 100   | 0.65   | 0     | 18  | 0.40   | 0.55   | 0     | -13   | 0    | -    |
"""

SPACES = """
| name                 | hiCut | decay | echo | beats | fb | bounce | mono | lrX | echoDb | loCut | spread | pitch | pre | loDamp | hiDamp | dryDb | wetDb | sync | anim |
| Echo Harp            | 14000 | 5.0   | 250  | 0.5   | 55 | 1      | 0    | 1   | -12    | 250   | 0.70   | 0     | 10  | 0.40   | 0.40   | 0     | -14   | 1    | 1    |
| Glass Forest         | 20000 | 6.0   | 150  | 1     | 40 | 1      | 0    | 1   | -20    | 500   | 0.90   | 0.10  | 20  | 0.60   | 0.10   | 0     | -15   | 0    | 1    |
| Indoor Pool Area     | 12000 | 3.5   | 200  | -     | 25 | 0      | 0    | 1   | -100   | 200   | 0.60   | 0     | 15  | 0.50   | 0.30   | 0     | -12   | 0    | -    |
| Lifting Air          | 18000 | 5.0   | 300  | 1     | 30 | 1      | 0    | 1   | -100   | 400   | 0.80   | 0.25  | 30  | 0.60   | 0.35   | 0     | -15   | 0    | 1    |
| Lush Choir Pad       | 12000 | 8.0   | 500  | 1     | 30 | 1      | 0    | 1   | -20    | 150   | 0.95   | 0     | 40  | 0.40   | 0.55   | -2    | -12   | 1    | 1    |
| Massive cave         | 7000  | 15    | 600  | 1     | 30 | 1      | 0    | 1   | -22    | 50    | 1.00   | 0     | 120 | 0.20   | 0.70   | 0     | -14   | 0    | -    |
| Metal room           | 18000 | 2.0   | 50   | 1     | 20 | 0      | 0    | 0   | -100   | 300   | 0.15   | 0     | 2   | 0.50   | 0.05   | 0     | -14   | 0    | -    |
| Multi-story Carpark  | 9000  | 3.5   | 110  | -     | 20 | 1      | 0    | 1   | -20    | 80    | 0.75   | 0     | 35  | 0.30   | 0.55   | 0     | -12   | 0    | -    |
| Near Wall Reflection | 15000 | 0.3   | 12   | -     | 0  | 0      | 0    | 0   | -10    | 150   | 0.10   | 0     | 0   | 0.60   | 0.50   | 0     | -16   | 0    | -    |
| Piano Classic        | raw   |
| Somewhere voice      | 10000 | 2.5   | 320  | 1     | 25 | 1      | 0    | 1   | -18    | 250   | 0.60   | 0     | 60  | 0.50   | 0.55   | 0     | -11   | 0    | 1    |
| Sports Field         | 8000  | 1.2   | 260  | -     | 20 | 0      | 0    | 1   | -16    | 150   | 0.95   | 0     | 70  | 0.55   | 0.60   | 0     | -16   | 0    | -    |
| Staccato Chords      | 13000 | 1.5   | 125  | 0.25  | 40 | 1      | 0    | 1   | -14    | 200   | 0.50   | 0     | 10  | 0.50   | 0.40   | 0     | -13   | 1    | 1    |
| Stairwell            | 13000 | 2.8   | 45   | -     | 30 | 0      | -    | 1   | -20    | 150   | 0.45   | 0     | 12  | 0.40   | 0.30   | 0     | -12   | 0    | -    |
| Super Narrow         | 14000 | 1.6   | 100  | 1     | 20 | 0      | 1    | 0   | -100   | 300   | 0.20   | 0     | 5   | 0.50   | 0.35   | 0     | -11   | 0    | -    |
| Tunnels              | 7000  | 4.5   | 190  | -     | 45 | 1      | 0    | 1   | -16    | 80    | 0.85   | 0     | 35  | 0.30   | 0.65   | 0     | -13   | 0    | 1    |
| Vocal Floater        | 12000 | 3.0   | 250  | 0.5   | 35 | 1      | 0    | 1   | -16    | 300   | 0.70   | 0     | 45  | 0.60   | 0.45   | 0     | -12   | 1    | 1    |
| Vocal Mono Drift     | 11000 | 2.5   | 420  | 1     | 30 | 0      | 1    | 0   | -18    | 300   | 0.60   | -0.05 | 40  | 0.60   | 0.50   | 0     | -12   | 0    | -    |
| Wool Caverns         | 3500  | 6.0   | 300  | -     | 30 | 0      | 0    | 1   | -100   | 60    | 0.90   | 0     | 50  | 0.20   | 0.85   | 0     | -12   | 0    | -    |
"""

EFFECTS = """
| name                 | hiCut | decay | echo | beats | fb | bounce | mono | lrX | echoDb | loCut | spread | pitch | pre | loDamp | hiDamp | dryDb | wetDb | sync | anim |
| Aurelith Full        | 20000 | 20    | 500  | 1     | 50 | 1      | 0    | 1   | -14    | 100   | 1.00   | 0.10  | 60  | 0.30   | 0.40   | 0     | -12   | 1    | 1    |
| Bass Flypass         | 1500  | 3.0   | 240  | 1     | 50 | 1      | 0    | 1   | -14    | 0     | 0.80   | -0.30 | 10  | 0.10   | 0.85   | 0     | -10   | 0    | -    |
| Drone Maker          | 9000  | 120   | 500  | 1     | 30 | 0      | 0    | 1   | -100   | 80    | 1.00   | 0     | 0   | 0.00   | 0.20   | -6    | -18   | 0    | 1    |
| Gated                | 12000 | 0.35  | 100  | -     | 20 | 0      | 0    | 0   | -100   | 150   | 0.90   | 0     | 0   | 0.40   | 0.40   | 0     | -8    | 0    | -    |
| Gated Kick           | 6000  | 0.3   | 100  | -     | 20 | 0      | 0    | 0   | -100   | 40    | 0.70   | 0     | 0   | 0.10   | 0.60   | 0     | -8    | 0    | -    |
| Gated Spin-out       | 12000 | 0.4   | 90   | 1     | 45 | 1      | 0    | 1   | -14    | 150   | 0.90   | 0.40  | 0   | 0.40   | 0.40   | 0     | -9    | 0    | 1    |
| Gated Trip           | 11000 | 0.3   | 125  | 0.25  | 45 | 1      | 0    | 0   | -12    | 150   | 0.80   | 0     | 0   | 0.40   | 0.45   | 0     | -9    | 1    | -    |
| Haunted Hallways     | 6000  | 7.0   | 450  | -     | 45 | 1      | 0    | 1   | -16    | 200   | 0.80   | -0.15 | 90  | 0.30   | 0.60   | -3    | -12   | 0    | 1    |
| Horror load          | 5000  | 10    | 700  | -     | 50 | 1      | 0    | 1   | -16    | 100   | 1.00   | -0.50 | 20  | 0.20   | 0.50   | -4    | -12   | 0    | -    |
| Kick Delay           | 5000  | 0.6   | 375  | 0.75  | 30 | 0      | 0    | 0   | -10    | 40    | 0.40   | 0     | 0   | 0.30   | 0.60   | 0     | -18   | 1    | -    |
| Late Mid             | 4000  | 3.5   | 250  | -     | 30 | 0      | -    | 1   | -100   | 500   | 0.70   | 0     | 250 | 0.60   | 0.60   | 0     | -10   | 0    | -    |
| Metal Clang Repeater | 16000 | 3.0   | 250  | 0.5   | 65 | 1      | 0    | 0   | -12    | 600   | 0.10   | 0     | 0   | 0.60   | 0.05   | 0     | -14   | 1    | 1    |
| Metal Robot Vox      | 9000  | 1.5   | 8    | 1     | 60 | 0      | 1    | 0   | -12    | 400   | 0.05   | 0.20  | 0   | 0.60   | 0.05   | -4    | -8    | 0    | 1    |
| Pipe Walker          | 8000  | 2.5   | 30   | -     | 55 | 1      | -    | 0   | -14    | 200   | 0.20   | 0     | 20  | 0.50   | 0.30   | 0     | -12   | 0    | -    |
| Quillow              | 4000  | 4.0   | 300  | 1     | 30 | 0      | 0    | 1   | -100   | 120   | 0.90   | 0.03  | 20  | 0.40   | 0.70   | 0     | -10   | 0    | -    |
| Reveal               | 14000 | 6.0   | 300  | 1     | 30 | 0      | 0    | 1   | -100   | 200   | 0.90   | 0     | 150 | 0.40   | 0.40   | -2    | -12   | 0    | -    |
| Reveal Echoes        | 12000 | 5.0   | 500  | 1     | 45 | 1      | 0    | 1   | -14    | 200   | 0.85   | 0     | 120 | 0.40   | 0.45   | 0     | -13   | 1    | 1    |
| Rolling Sea          | 6000  | 9.0   | 1000 | 2     | 50 | 1      | 0    | 1   | -16    | 60    | 1.00   | -0.08 | 40  | 0.20   | 0.60   | 0     | -12   | 1    | 1    |
| Sci-fi Space         | raw   |
| Shutters             | 12000 | 0.5   | 60   | 0.125 | 60 | 1      | 0    | 0   | -12    | 300   | 0.30   | 0     | 0   | 0.50   | 0.40   | 0     | -14   | 1    | -    |
| Sizzle Electric      | 23000 | 2.0   | 60   | -     | 40 | 1      | 0    | 1   | -16    | 3000  | 0.30   | 0.35  | 0   | 0.70   | 0.00   | 0     | -12   | 0    | 1    |
| Sizzle Splash        | 23000 | 1.2   | 100  | -     | 20 | 0      | 0    | 1   | -100   | 2000  | 0.80   | 0     | 5   | 0.60   | 0.05   | 0     | -10   | 0    | -    |
| Slap back            | 9000  | 0.15  | 110  | -     | 0  | 0      | 0    | 0   | 0      | 150   | 0.10   | 0     | 0   | 0.50   | 0.50   | 0     | -8    | 0    | -    |
| Spooky Cut-off       | 2500  | 5.0   | 500  | 1     | 40 | 1      | 0    | 1   | -14    | 600   | 0.80   | -0.20 | 60  | 0.50   | 0.60   | 0     | -10   | 0    | -    |
| Start your Engines   | 3000  | 2.5   | 20   | 1     | 70 | 0      | 0    | 1   | -10    | 40    | 0.35   | -0.60 | 0   | 0.10   | 0.70   | 0     | -10   | 0    | -    |
| Tiny in a Box        | 7000  | 0.25  | 30   | -     | 20 | 0      | 1    | 0   | -100   | 300   | 0.02   | 0     | 0   | 0.60   | 0.50   | 0     | -8    | 0    | -    |
"""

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

CATEGORIES = [(HALLS, 0.0), (SPACES, 0.5), (EFFECTS, 1.0)]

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


def parse(table, category):
    lines = [line.strip() for line in table.strip().splitlines()]
    header = [c.strip() for c in lines[0].strip("|").split("|")]
    programs = []
    for line in lines[1:]:
        cells = [c.strip() for c in line.strip("|").split("|")]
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
    programs = []
    for table, category in CATEGORIES:
        programs += parse(table, category)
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
